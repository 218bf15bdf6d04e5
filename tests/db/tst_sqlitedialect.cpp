/*
 * Checks the SQLite and Oracle dialects. For SQLite, rewrite() drops schemas, joins package names
 * into single function names, adds parentheses to bare calls, turns day arithmetic into datetime()
 * calls and flattens simple blocks into one statement each, with malformed blocks throwing
 * DatabaseError. Dates are sent as fixed-shape text and only that exact shape is read back as a
 * date. The Oracle dialect leaves SQL untouched and is the only one here that builds a role
 * statement with a password.
 */
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"

#include <QDateTime>
#include <QTest>

using namespace norva::db;

class TestSqliteDialect : public QObject
{
    Q_OBJECT
private slots:
    void rewrite_data();
    void rewrite();
    void rejectsWhatItCannotRun_data();
    void rejectsWhatItCannotRun();
    void datesTravelAsStoredText();
    void oraclePassesThrough();
    void roleStatementRefusesInjection();
};

void TestSqliteDialect::rewrite_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QStringList>("out");

    QTest::newRow("schema dropped from tables")
        << "SELECT * FROM NORVA_FIS.EMPRESA E, norva_pcp.lote_entrada le"
        << QStringList{"SELECT * FROM EMPRESA E, lote_entrada le"};
    // The package name and routine are joined with an underscore into a single function name, and
    // empty parentheses are added because no argument list follows.
    QTest::newRow("bare package call gets parentheses")
        << "SELECT NORVA.PKG_NORVA.GET_EMPRESA EMPRESA FROM DUAL"
        << QStringList{"SELECT PKG_NORVA_GET_EMPRESA() EMPRESA FROM DUAL"};
    QTest::newRow("package call with arguments")
        << "select norva.pkg_erro.mensagem_erro(:1) mensagem from dual"
        << QStringList{"select pkg_erro_mensagem_erro(:1) mensagem from dual"};
    QTest::newRow("nested package calls")
        << "SELECT NORVA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(NVL(IT.CODIGO_EMPRESA, T.CODIGO_EMPRESA), IT.RASTREABILIDADE) R FROM NORVA_PCP.ITEM_TABELA_PCP IT"
        << QStringList{"SELECT PKG_PARAMETROS_REFORMATA_COD_RASTREABILIDADE(NVL(IT.CODIGO_EMPRESA, T.CODIGO_EMPRESA), IT.RASTREABILIDADE) R FROM ITEM_TABELA_PCP IT"};
    QTest::newRow("two-part function") << "WHERE NORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"
                                       << QStringList{"WHERE PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"};
    QTest::newRow("schema.table.column") << "SELECT NORVA_FIS.EMPRESA.CODIGO_EMPRESA FROM NORVA_FIS.EMPRESA"
                                         << QStringList{"SELECT EMPRESA.CODIGO_EMPRESA FROM EMPRESA"};
    QTest::newRow("SYSDATE becomes a call") << "SELECT SYSDATE Data FROM DUAL"
                                            << QStringList{"SELECT SYSDATE() Data FROM DUAL"};
    // A SYSDATE already followed by parentheses gets no second pair.
    QTest::newRow("SYSDATE already called") << "SELECT TRUNC(SYSDATE()) FROM DUAL"
                                            << QStringList{"SELECT TRUNC(SYSDATE()) FROM DUAL"};
    // Only a schema-like name followed by a dot is dropped; here NORVA follows the dot as a
    // column, so it stays.
    QTest::newRow("alias column named like a schema keeps its dot")
        << "SELECT X.NORVA FROM T X" << QStringList{"SELECT X.NORVA FROM T X"};
    QTest::newRow("names inside strings and comments untouched")
        << "SELECT 'NORVA.PKG_NORVA.GET_EMPRESA', SYSDATE /* NORVA_FIS.EMPRESA */ FROM DUAL"
        << QStringList{"SELECT 'NORVA.PKG_NORVA.GET_EMPRESA', SYSDATE() /* NORVA_FIS.EMPRESA */ FROM DUAL"};
    QTest::newRow("parameters and doubled colons kept")
        << "SELECT 1 FROM NORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE /*S(R) ::X S(R)*/"
        << QStringList{"SELECT 1 FROM CLAUSULA_IN WHERE CHAVE = :CHAVE /*S(R) ::X S(R)*/"};
    // Unlike the PostgreSQL dialect, TRUNC of a parameter gets no cast; the day count after
    // TRUNC(...) becomes a datetime() call with a '+N days' modifier.
    QTest::newRow("day arithmetic on a truncated date")
        << "WHERE D >= TRUNC(:A) AND D < TRUNC(:B) + 1"
        << QStringList{"WHERE D >= TRUNC(:A) AND D < datetime(TRUNC(:B), '+1 days')"};
    QTest::newRow("day arithmetic with nested calls")
        << "WHERE D < TRUNC(NVL(:B, SYSDATE)) + 7 AND E = TRUNC(X)"
        << QStringList{"WHERE D < datetime(TRUNC(NVL(:B, SYSDATE())), '+7 days') AND E = TRUNC(X)"};
    QTest::newRow("block with bare procedure") << "BEGIN NORVA.SET_NLS_PARAMETERS; END;"
                                               << QStringList{"SELECT SET_NLS_PARAMETERS()"};
    QTest::newRow("block with arguments") << "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"
                                          << QStringList{"SELECT PKG_NORVA_SET_EMPRESA(:empresa)"};
    QTest::newRow("block over lines, call then DML")
        << "BEGIN\n  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n  DELETE FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;"
        << QStringList{"SELECT PKG_INCONSISTENCIA_CONTABIL_zera_inconsistencia()",
                       "DELETE FROM INCONSISTENCIA_CONTABILIZACAO"};
    // The semicolon after END is optional.
    QTest::newRow("block without final semicolon after END")
        << "begin norva.set_nls_parameters; end" << QStringList{"SELECT set_nls_parameters()"};
    // A block holding only NULL yields an empty list, so nothing is run.
    QTest::newRow("NULL statement skipped") << "BEGIN NULL; END;" << QStringList{};
    QTest::newRow("BEGIN TRANSACTION is no block") << "BEGIN TRANSACTION"
                                                   << QStringList{"BEGIN TRANSACTION"};
}

void TestSqliteDialect::rewrite()
{
    QFETCH(QString, in);
    QFETCH(QStringList, out);
    QCOMPARE(SqliteDialect().rewrite(in), out);
}

void TestSqliteDialect::rejectsWhatItCannotRun_data()
{
    QTest::addColumn<QString>("in");
    // Nested blocks and text after END cannot be flattened into separate statements, so they
    // throw.
    QTest::newRow("block without END") << "BEGIN NORVA.SET_NLS_PARAMETERS;";
    QTest::newRow("nested block") << "BEGIN BEGIN NULL; END; END;";
    QTest::newRow("text after END") << "BEGIN NULL; END; DROP TABLE X";
}

void TestSqliteDialect::rejectsWhatItCannotRun()
{
    QFETCH(QString, in);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SqliteDialect().rewrite(in));
}

// Dates go out as "yyyy-MM-dd HH:mm:ss" text, a bare date as midnight. Only text of exactly that
// shape is read back as a date-time; a date without time, or letters in the same layout, stays a
// string. A null date-time stays null.
void TestSqliteDialect::datesTravelAsStoredText()
{
    SqliteDialect d;
    const QDateTime dt(QDate(2026, 3, 31), QTime(23, 59, 58));
    QCOMPARE(d.toEngine(dt).toString(), QStringLiteral("2026-03-31 23:59:58"));
    QCOMPARE(d.toEngine(QDate(2026, 2, 1)).toString(), QStringLiteral("2026-02-01 00:00:00"));
    QCOMPARE(d.fromEngine(QStringLiteral("2026-03-31 23:59:58")).toDateTime(), dt);
    // Text of another shape stays text.
    QCOMPARE(d.fromEngine(QStringLiteral("2026-03-31")).typeId(), QMetaType::QString);
    QCOMPARE(d.fromEngine(QStringLiteral("ABCD-EF-GH IJ:KL:MN")).typeId(), QMetaType::QString);
    QVERIFY(d.toEngine(QVariant(QMetaType::fromType<QDateTime>())).isNull());
}

// The Oracle dialect returns the input as its only statement, block included.
void TestSqliteDialect::oraclePassesThrough()
{
    const QString sql = "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;";
    QCOMPARE(OracleDialect().rewrite(sql), QStringList{sql});
    QCOMPARE(Dialect::forDriver("QOCI")->engine(), Dialect::Engine::Oracle);
    QCOMPARE(Dialect::forDriver("QSQLITE")->engine(), Dialect::Engine::Sqlite);
}

// The Oracle role statement quotes the password in double quotes, so a role name with other text
// or a password containing a double quote throws; the SQLite dialect returns an empty statement.
void TestSqliteDialect::roleStatementRefusesInjection()
{
    OracleDialect d;
    QCOMPARE(d.setRoleStatement("NORVA_USER", "s3cr3t"),
             QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY \"s3cr3t\""));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, d.setRoleStatement("X; DROP TABLE T", "p"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, d.setRoleStatement("NORVA_USER", "p\" , ALL"));
    QVERIFY(SqliteDialect().setRoleStatement("NORVA_USER", "p").isEmpty());
}

QTEST_GUILESS_MAIN(TestSqliteDialect)
#include "tst_sqlitedialect.moc"
