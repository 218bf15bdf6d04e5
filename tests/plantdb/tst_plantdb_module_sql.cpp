// The module's own statements, rewritten by the SQLite dialect, find the plant database's
// server objects under the names the dialect gives them.

#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"
#include "platform/db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Checks statements written in the Oracle form the application sends, with schema-qualified names
// and BEGIN…END blocks. Each one must run on SQLite once the dialect rewrites it. Each data row
// pairs an optional setup text with a query and the expected value of its first row.
class TestPlantDbModuleSql : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void statementsRun_data();
    void statementsRun();

private:
    // Runs every statement of the rewritten text; the value of the last one's first row.
    QVariant run(const QString &oracleSql, const QVariantMap &binds = {});
};

// QTest calls init before every data row, so each row gets a fresh in-memory database under the
// connection name "module". The user OPERADOR matches the USUARIO_EMPRESA row inserted below.
void TestPlantDbModuleSql::init()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("module"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.setUserName(QStringLiteral("OPERADOR"));
    QVERIFY(db.open());
    norva::plantdb::createSchema(db);
    norva::plantdb::initializeSqliteConnection(db);
    // Each row feeds one data row. Company 1 has prefix BR and company 2 has none. OPERADOR is
    // granted only company 2. The message pattern, container 5 and pending key 77 feed the
    // error-wording, certificate and accounting rows.
    QVERIFY(execAll(db, {
        "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, PREFIXO_RASTREABILIDADE) VALUES (1, 'A', 'BR'), (2, 'B', NULL)",
        "INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('OPERADOR', 2)",
        "INSERT INTO ERRO_MENSAGEM (PADRAO, MENSAGEM) VALUES ('ORA-00001', 'Registro já cadastrado.')",
        "INSERT INTO CONTAINER (ID_CONTAINER, SEQUENCIAL_PEDIDO, NUMERO, CERTIFICADO) VALUES (5, 1, 'C', 'CERT-5')",
        "INSERT INTO INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA, CHAVE) VALUES (1, 77)",
    }));
}

void TestPlantDbModuleSql::cleanup()
{
    // database() is called without opening and its handle is a temporary. No copy is left alive
    // when removeDatabase drops the connection, and closing discards the in-memory data.
    QSqlDatabase::database(QStringLiteral("module"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("module"));
}

QVariant TestPlantDbModuleSql::run(const QString &oracleSql, const QVariantMap &binds)
{
    // rewrite can yield several SQLite statements for one Oracle text. A block holding a package
    // call and a DELETE is one example. They run in order on the same connection.
    const norva::db::SqliteDialect dialect;
    QVariant last;
    for (const QString &statement : dialect.rewrite(oracleSql)) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("module"), false));
        // A failure returns a text starting with '<' instead of aborting. statementsRun checks
        // setup results for that marker and shows the text as the failure message.
        if (!q.prepare(statement))
            return QStringLiteral("<prepare failed: %1: %2>").arg(statement, q.lastError().text());
        // A bind is set only where ":key" occurs in that statement. After the split, a bind may
        // belong to just one of the statements. A key "1" matches the placeholder ":1".
        for (auto it = binds.begin(); it != binds.end(); ++it)
            if (statement.contains(u':' + it.key()))
                q.bindValue(u':' + it.key(), it.value());
        if (!q.exec())
            return QStringLiteral("<exec failed: %1: %2>").arg(statement, q.lastError().text());
        // last is overwritten by each statement. The value comes from the final statement, and a
        // final statement with no row leaves a null QVariant.
        last = q.next() ? q.value(0) : QVariant();
    }
    return last;
}

void TestPlantDbModuleSql::statementsRun_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("binds");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("company set by block, read by select")
        << "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"
        << "SELECT NORVA.PKG_NORVA.GET_EMPRESA FROM DUAL" << QVariantMap{{"empresa", 2.0}} << QVariant(2);
    QTest::newRow("session date format")
        << "BEGIN NORVA.SET_NLS_PARAMETERS; END;"
        << "SELECT TO_CHAR(TO_DATE('05/03/2024'), 'YYYY-MM-DD') FROM DUAL" << QVariantMap{} << QVariant("2024-03-05");
    // OPERADOR has a USUARIO_EMPRESA row for company 2 only, so asking for company 1 gives 0.
    QTest::newRow("permission of the connection's user")
        << "" << "SELECT NORVA.PERMISSAO_EMPRESA(1) FROM DUAL" << QVariantMap{} << QVariant(0);
    QTest::newRow("error wording")
        << "" << "select norva.pkg_erro.mensagem_erro(:1) mensagem from dual"
        << QVariantMap{{"1", "ORA-00001: unique constraint violated"}} << QVariant("Registro já cadastrado.");
    // Company 1's prefix BR is put before '123', giving "BR123".
    QTest::newRow("traceability code")
        << "" << "SELECT NORVA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(1, '123') FROM DUAL"
        << QVariantMap{} << QVariant("BR123");
    QTest::newRow("container certificate")
        << "" << "SELECT NORVA_VEN.PKG_CONTAINER.CERTIFICADO_CONTAINER(5) FROM DUAL" << QVariantMap{} << QVariant("CERT-5");
    QTest::newRow("accounting inconsistencies recorded")
        << "BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"
        << "SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE = 77" << QVariantMap{} << QVariant(1);
    // The setup is one block mixing a package call with a plain DELETE. Both must run, leaving the
    // pending table with no rows.
    QTest::newRow("accounting state reset and table emptied in one block")
        << "BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; "
           "DELETE FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO; END;"
        << "SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_PENDENTE" << QVariantMap{} << QVariant(0);
    QTest::newRow("server clock")
        << "" << "SELECT LENGTH(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS')) FROM DUAL" << QVariantMap{} << QVariant(19);
    QTest::newRow("value list of the session")
        << "INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 10)"
        << "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1" << QVariantMap{} << QVariant(1);
}

// The setup and the query share the same binds. The empty setup text of most rows is skipped, so
// only the query runs for them.
void TestPlantDbModuleSql::statementsRun()
{
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(QVariantMap, binds);
    QFETCH(QVariant, expected);
    if (!setup.isEmpty()) {
        const QVariant r = run(setup, binds);
        QVERIFY2(!r.toString().startsWith(u'<'), qPrintable(r.toString()));
    }
    const QVariant actual = run(sql, binds);
    // Comparing as text means an integer 2 and a QVariant(2) match whatever numeric type the
    // driver returns.
    QCOMPARE(actual.toString(), expected.toString());
}

QTEST_GUILESS_MAIN(TestPlantDbModuleSql)
#include "tst_plantdb_module_sql.moc"
