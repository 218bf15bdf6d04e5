/*
 * Checks the dialect that turns the module's Oracle-style SQL into statements the PostgreSQL
 * driver can run, and that converts values crossing the driver boundary. The data-driven rows pair
 * one input text with the exact list of statements rewrite() must return, so a change to spacing
 * or parentheses in the output breaks a row. A separate set of inputs must throw DatabaseError
 * instead of producing partial SQL. The last tests cover role statements, value conversion in both
 * directions and choosing a dialect from a Qt driver name.
 */
#include "platform/db/DatabaseError.h"
#include "platform/db/PostgresDialect.h"

#include <QDateTime>
#include <QTest>

using namespace norva::db;

class TestPostgresDialect : public QObject
{
    Q_OBJECT
private slots:
    void rewrite_data();
    void rewrite();
    void rejectsWhatItCannotRun_data();
    void rejectsWhatItCannotRun();
    void roleStatementCarriesNoPassword();
    void valuesAtTheDriverBoundary();
    void chosenForTheDriver();
};

void TestPostgresDialect::rewrite_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QStringList>("out");

    QTest::newRow("tables keep their schema")
        << "SELECT * FROM NORVA_FIS.EMPRESA E, norva_pcp.lote_entrada le"
        << QStringList{"SELECT * FROM NORVA_FIS.EMPRESA E, norva_pcp.lote_entrada le"};
    // Three-part names lose their first part and gain empty parentheses when no argument list
    // follows, so a bare call like the one below becomes a function call.
    QTest::newRow("bare package call gets its schema and parentheses")
        << "SELECT NORVA.PKG_NORVA.GET_EMPRESA EMPRESA FROM DUAL"
        << QStringList{"SELECT PKG_NORVA.GET_EMPRESA() EMPRESA FROM DUAL"};
    QTest::newRow("package call with arguments")
        << "select norva.pkg_erro.mensagem_erro(:1) mensagem from dual"
        << QStringList{"select pkg_erro.mensagem_erro(:1) mensagem from dual"};
    QTest::newRow("nested package calls")
        << "SELECT NORVA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(NVL(IT.CODIGO_EMPRESA, T.CODIGO_EMPRESA), "
           "IT.RASTREABILIDADE) R FROM NORVA_PCP.ITEM_TABELA_PCP IT"
        << QStringList{"SELECT PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(NVL(IT.CODIGO_EMPRESA, T.CODIGO_EMPRESA), "
                       "IT.RASTREABILIDADE) R FROM NORVA_PCP.ITEM_TABELA_PCP IT"};
    // Only three-part calls are reduced, so a two-part function call keeps its schema.
    QTest::newRow("two-part function stays") << "WHERE NORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"
                                             << QStringList{"WHERE NORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"};
    QTest::newRow("schema.table.column stays") << "SELECT NORVA_FIS.EMPRESA.CODIGO_EMPRESA FROM NORVA_FIS.EMPRESA"
                                               << QStringList{"SELECT NORVA_FIS.EMPRESA.CODIGO_EMPRESA FROM NORVA_FIS.EMPRESA"};
    QTest::newRow("SYSDATE is the server function") << "SELECT SYSDATE Data FROM DUAL"
                                                    << QStringList{"SELECT NORVA.SYSDATE() Data FROM DUAL"};
    QTest::newRow("names inside strings and comments untouched")
        << "SELECT 'NORVA.PKG_NORVA.GET_EMPRESA', SYSDATE /* DECODE(A,1,2) TRUNC(:X) */ FROM DUAL"
        << QStringList{"SELECT 'NORVA.PKG_NORVA.GET_EMPRESA', NORVA.SYSDATE() /* DECODE(A,1,2) TRUNC(:X) */ FROM DUAL"};
    // SYSDATE is only rewritten when it stands alone; after a dot it is a column of the preceding
    // table or alias.
    QTest::newRow("a column named SYSDATE of a table stays") << "SELECT T.SYSDATE FROM T"
                                                              << QStringList{"SELECT T.SYSDATE FROM T"};
    QTest::newRow("parameters and doubled colons kept")
        << "SELECT 1 FROM NORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE /*S(R) ::X S(R)*/"
        << QStringList{"SELECT 1 FROM NORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE /*S(R) ::X S(R)*/"};
    // The cast is added only around a bind parameter, and the day count after TRUNC(...) becomes
    // an interval, so "+ 1" here turns into INTERVAL '1 days'.
    QTest::newRow("a truncated parameter is a timestamp; days are an interval")
        << "WHERE D >= TRUNC(:A) AND D < TRUNC(:B) + 1"
        << QStringList{"WHERE D >= TRUNC(CAST(:A AS TIMESTAMP)) AND D < TRUNC(CAST(:B AS TIMESTAMP)) + INTERVAL '1 days'"};
    // TRUNC of a column gets no cast, since only parameters are wrapped; the day count still turns
    // into an interval because it follows a closing TRUNC and is a number literal.
    QTest::newRow("day arithmetic on a truncated column, nested calls")
        << "WHERE D < TRUNC(NVL(X, SYSDATE)) - 7 AND E = TRUNC(Y)"
        << QStringList{"WHERE D < TRUNC(NVL(X, NORVA.SYSDATE())) - INTERVAL '7 days' AND E = TRUNC(Y)"};
    // The value added here is a column, not a number literal, so no interval is produced.
    QTest::newRow("TRUNC of a number plus a column is left alone")
        << "SELECT TRUNC(A / 2) + B FROM T" << QStringList{"SELECT TRUNC(A / 2) + B FROM T"};
    // An odd number of arguments after the tested value leaves a last one as the ELSE branch; IS
    // NOT DISTINCT FROM is used so that a NULL search value matches a NULL column.
    QTest::newRow("DECODE with a default")
        << "SELECT DECODE(A, 1, 'um', 2, 'dois', 'outro') FROM T"
        << QStringList{"SELECT CASE WHEN (A) IS NOT DISTINCT FROM ( 1) THEN ( 'um') WHEN (A) IS NOT DISTINCT FROM ( 2) "
                       "THEN ( 'dois') ELSE ( 'outro') END FROM T"};
    // The inner DECODE has an even number of arguments after its tested value, so its CASE has no
    // ELSE, and it is rewritten inside the outer one's ELSE.
    QTest::newRow("DECODE matching null, nested, mixed result types")
        << "SELECT DECODE(A, NULL, 0, DECODE(B, 'x', F(1, 2))) FROM T"
        << QStringList{"SELECT CASE WHEN (A) IS NOT DISTINCT FROM ( NULL) THEN ( 0) ELSE ( CASE WHEN (B) IS NOT "
                       "DISTINCT FROM ( 'x') THEN ( F(1, 2)) END) END FROM T"};
    QTest::newRow("Oracle type names in casts")
        << "SELECT CAST(NULL AS DATE), CAST(X AS NUMBER), CAST(Y AS VARCHAR2(10)) FROM T"
        << QStringList{"SELECT CAST(NULL AS TIMESTAMP(0)), CAST(X AS NUMERIC), CAST(Y AS VARCHAR(10)) FROM T"};
    // A block of bare calls becomes one SELECT per call, each with empty parentheses added.
    QTest::newRow("session set-up block")
        << "BEGIN NORVA.SET_NLS_PARAMETERS; END;" << QStringList{"SELECT NORVA.SET_NLS_PARAMETERS()"};
    QTest::newRow("package procedure with a bind parameter")
        << "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"
        << QStringList{"SELECT PKG_NORVA.SET_EMPRESA(:empresa)"};
    // The NULL statement yields no output, and the DML inside the block gets the same
    // per-statement rewrite, here SYSDATE.
    QTest::newRow("block of several calls and a statement, lower case, NULL skipped")
        << "begin\n  norva_fis.pkg_inconsistencia_contabil.zera_inconsistencia;\n  null;\n"
           "  delete from norva_fis.inconsistencia_contabilizacao where data < sysdate;\nend;"
        << QStringList{"SELECT pkg_inconsistencia_contabil.zera_inconsistencia()",
                       "delete from norva_fis.inconsistencia_contabilizacao where data < NORVA.SYSDATE()"};
    // The role name is lowered to match how the server stores unquoted names, and the password is
    // dropped, so no secret reaches the statement text.
    QTest::newRow("role with its password") << "SET ROLE NORVA_USER IDENTIFIED BY \"s3cret\""
                                            << QStringList{"SELECT set_config('role', 'norva_user', false)"};
    QTest::newRow("role without a password") << "set role Norva_User"
                                               << QStringList{"SELECT set_config('role', 'norva_user', false)"};
    QTest::newRow("BEGIN TRANSACTION is no block") << "BEGIN TRANSACTION" << QStringList{"BEGIN TRANSACTION"};
    // Only quoted names written all in upper case are folded; a name with any lower-case letter is
    // kept as written, and accented capitals fold too.
    QTest::newRow("upper-case quoted name folds to the stored name")
        << "SELECT \"ATIVO\", \"Descrição\", \"CÓDIGO\" FROM T" << QStringList{"SELECT \"ativo\", \"Descrição\", \"código\" FROM T"};
    // The server requires an alias on a subquery in FROM, so one is added; the counter starts at 1
    // for each rewrite call.
    QTest::newRow("derived table without alias gets one")
        << "SELECT * FROM (SELECT A FROM T) WHERE A = 1"
        << QStringList{"SELECT * FROM (SELECT A FROM T) AS norva_derived_1 WHERE A = 1"};
    // The inner subquery already has alias Q, so only the outer one gets the generated alias.
    QTest::newRow("derived table at the end, nested")
        << "SELECT * FROM (SELECT * FROM (SELECT 1 X) Q)"
        << QStringList{"SELECT * FROM (SELECT * FROM (SELECT 1 X) Q) AS norva_derived_1"};
    // An aliased derived table and a subquery inside IN are not FROM sources without alias, so
    // nothing changes.
    QTest::newRow("aliased derived table and IN subquery untouched")
        << "SELECT * FROM (SELECT A FROM T) G JOIN U ON U.A IN (SELECT 1)"
        << QStringList{"SELECT * FROM (SELECT A FROM T) G JOIN U ON U.A IN (SELECT 1)"};
}

void TestPostgresDialect::rewrite()
{
    QFETCH(QString, in);
    QFETCH(QStringList, out);
    QCOMPARE(PostgresDialect().rewrite(in), out);
}

// Each input here is something the rewriter cannot turn into plain statements; it must throw
// rather than emit partial or altered SQL.
void TestPostgresDialect::rejectsWhatItCannotRun_data()
{
    QTest::addColumn<QString>("in");
    QTest::newRow("block without END") << "BEGIN NORVA.SET_NLS_PARAMETERS;";
    QTest::newRow("declarations") << "DECLARE X NUMBER; BEGIN NULL; END;";
    QTest::newRow("control flow") << "BEGIN IF 1 = 1 THEN NULL; END IF; END;";
    QTest::newRow("text after END") << "BEGIN NULL; END; SELECT 1";
    QTest::newRow("assignment in a block") << "BEGIN X := 1; END;";
    // DECODE needs at least a value, a search and a result, so two arguments are rejected.
    QTest::newRow("DECODE with two arguments") << "SELECT DECODE(A, 1) FROM T";
    // The role must be an identifier; a quoted string literal is refused.
    QTest::newRow("role statement without a role") << "SET ROLE 'x'";
}

void TestPostgresDialect::rejectsWhatItCannotRun()
{
    QFETCH(QString, in);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, PostgresDialect().rewrite(in));
}

// The password argument is ignored, so even text with quotes and a second statement never reaches
// the output; a role name that is not a single identifier, or is empty, throws.
void TestPostgresDialect::roleStatementCarriesNoPassword()
{
    const PostgresDialect d;
    QCOMPARE(d.setRoleStatement("NORVA_USER", "pw\"; DROP TABLE X; --"), QString("SET ROLE NORVA_USER"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, d.setRoleStatement("NORVA_USER; RESET ROLE", "x"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, d.setRoleStatement("", "x"));
}

// Dates go to the driver as "yyyy-MM-dd HH:mm:ss" text, a bare date as midnight, booleans as 1, a
// null date stays null and numbers pass unchanged. Coming back, a date becomes a midnight
// date-time and a UTC date-time keeps its clock time without the UTC spec, while text is not
// parsed into a date.
void TestPostgresDialect::valuesAtTheDriverBoundary()
{
    const PostgresDialect d;
    const QDateTime dt(QDate(2026, 3, 5), QTime(8, 9, 10));
    QCOMPARE(d.toEngine(dt), QVariant("2026-03-05 08:09:10"));
    QCOMPARE(d.toEngine(QDate(2026, 3, 5)), QVariant("2026-03-05 00:00:00"));
    QCOMPARE(d.toEngine(true), QVariant(1));
    QVERIFY(d.toEngine(QVariant(QMetaType::fromType<QDateTime>())).isNull());
    QCOMPARE(d.toEngine(2.5), QVariant(2.5));
    QCOMPARE(d.fromEngine(QDate(2026, 3, 5)), QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0))));
    QCOMPARE(d.fromEngine(QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC)),
             QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 0))));
    QCOMPARE(d.fromEngine(QString("2026-03-05 00:00:00")), QVariant(QString("2026-03-05 00:00:00")));
}

// forDriver returns a pointer to a dialect picked from the Qt driver name.
void TestPostgresDialect::chosenForTheDriver()
{
    QCOMPARE(Dialect::forDriver("QPSQL")->engine(), Dialect::Engine::Postgres);
    QCOMPARE(Dialect::forDriver("QSQLITE")->engine(), Dialect::Engine::Sqlite);
}

QTEST_GUILESS_MAIN(TestPostgresDialect)
#include "tst_postgresdialect.moc"
