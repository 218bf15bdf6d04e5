/*
 * Tests the module's routines against each database engine that PlantEngines::addRows provides,
 * with one run of every case per added row. init builds a fresh fixture and seeds two companies
 * and two chambers, and cleanup drops that fixture. The cases cover company name and logo lookups,
 * the single-value lookup of BuscaValor and the statement it builds, and the current company. They
 * also cover the CLAUSULA_IN list table, SubstituiTexto, the section toggling of HabilitaFiltros
 * and HabilitaFiltrosTexto, the consumption of session parameter rows, and the server clock.
 */
#include "PlantEngines.h"
#include "module/U_NORVA.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using norva::db::DatabaseError;
using norva::db::Query;

namespace {

// The session's company, set the way the module sets it.
void setCompany(int code)
{
    // The Query goes through the Data_Base alias, so later lookups in the same session see the
    // company set here.
    Query q("Data_Base");
    q.setSqlText("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setAsInteger(code);
    q.execSql();
}

} // namespace

class TestNorvaRoutines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void nomeEmpresa_data();
    void nomeEmpresa();
    void logotipoOfTheCurrentCompany();
    void buscaValor_data();
    void buscaValor();
    void buscaValorStatementLines();
    void empresaAtual();
    void clausulaInTypes_data();
    void clausulaInTypes();
    void clausulaInRefusesOtherTypes_data();
    void clausulaInRefusesOtherTypes();
    void limpaClausulaInEmptiesOneKey();
    void substituiTexto_data();
    void substituiTexto();
    void habilitaFiltrosRoundTrip();
    void habilitaFiltrosIsIdempotent();
    void habilitaFiltrosWithCloseBeforeOpenEnds();
    void leParametrosSessaoConsumesTheRows();
    void dataHoraServidorFollowsTheServerClock();

private:
    std::unique_ptr<PlantEngineFixture> m_fx;
};

void TestNorvaRoutines::initTestCase_data()
{
    PlantEngines::addRows();
}

void TestNorvaRoutines::init()
{
    PLANT_ENGINE_INIT(m_fx);
    // A 4x2 image is encoded as PNG into png; the logo test checks only the decoded size.
    QImage logo(4, 2, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        logo.save(&buf, "PNG");
    }
    QSqlQuery q(m_fx->db());
    // Company 1's name mixes accented lower-case letters for the case-changing row of nomeEmpresa.
    // Company 2 has a NULL logo, so LogotipoEmpresa returns a null image for it.
    QVERIFY(q.prepare("INSERT INTO EMPRESA VALUES (1, 'Frigorífico são joão ltda', ?, 'BR'), "
                      "(2, 'Empresa Dois', NULL, NULL)"));
    q.addBindValue(png);
    QVERIFY_SQL(q, exec());
    // Chamber number 5 has a description and number 6 has NULL, which feeds the "null column is
    // Null" row of buscaValor.
    QVERIFY(m_fx->exec({"INSERT INTO CAMARA VALUES (1, 5, 'CAMARA CINCO'), (2, 6, NULL)"}));
}

void TestNorvaRoutines::cleanup()
{
    m_fx.reset();
}

void TestNorvaRoutines::nomeEmpresa_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("name");
    // Any code of zero or below gives "<Todas>", and a code with no matching row gives an empty
    // string.
    QTest::newRow("zero means every company") << 0.0 << "<Todas>";
    QTest::newRow("negative too") << -1.0 << "<Todas>";
    // Only ASCII a to z are upper-cased, so í and ã keep their lower case in the expected name.
    QTest::newRow("only a to z change case") << 1.0 << "FRIGORíFICO SãO JOãO LTDA";
    QTest::newRow("no such company") << 99.0 << "";
}

void TestNorvaRoutines::nomeEmpresa()
{
    QFETCH(double, code);
    QFETCH(QString, name);
    QCOMPARE(NomeEmpresa(code), name);
}

void TestNorvaRoutines::logotipoOfTheCurrentCompany()
{
    // Before setCompany runs, the current company is 0 (see empresaAtual), which has no row and so
    // no logo.
    QVERIFY(LogotipoEmpresa().isNull()); // no current company yet
    setCompany(1);
    const QImage img = LogotipoEmpresa();
    QCOMPARE(img.size(), QSize(4, 2));
    setCompany(2);
    QVERIFY(LogotipoEmpresa().isNull());
    // Once the table is dropped, the lookup fails on the server, and LogotipoEmpresa still returns
    // a null image instead of throwing.
    QVERIFY(m_fx->exec({m_fx->isPostgres() ? "DROP TABLE EMPRESA CASCADE" : "DROP TABLE EMPRESA"}));
    QVERIFY(LogotipoEmpresa().isNull()); // errors are swallowed
}

void TestNorvaRoutines::buscaValor_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("expected");
    // The double key 5.0 still matches NUMERO_CAMARA 5. The expression row shows that the column
    // argument enters the select list as written, so ID_CAMARA 1 times 10 gives 10.
    QTest::newRow("found") << "DESCRICAO" << "" << QVariant(5.0) << QVariant("CAMARA CINCO");
    QTest::newRow("an expression as column") << "ID_CAMARA * 10" << "" << QVariant(5) << QVariant(10);
    QTest::newRow("missing key") << "DESCRICAO" << "" << QVariant(7) << QVariant();
    QTest::newRow("null column is Null") << "DESCRICAO" << "" << QVariant(6) << QVariant();
    // A null key is compared with SQL "=", which is never true against NULL, so no row matches.
    QTest::newRow("null key matches nothing") << "DESCRICAO" << "" << QVariant() << QVariant();
    QTest::newRow("extra condition holds") << "DESCRICAO" << "ID_CAMARA = 1" << QVariant(5) << QVariant("CAMARA CINCO");
    QTest::newRow("extra condition fails") << "DESCRICAO" << "ID_CAMARA = 2" << QVariant(5) << QVariant();
    // The key is bound as a parameter, so the quote and the OR stay inside the value and match
    // nothing.
    QTest::newRow("a key with a quote is a value, not SQL") << "DESCRICAO" << "" << QVariant("5' OR '1'='1") << QVariant();
}

void TestNorvaRoutines::buscaValor()
{
    QFETCH(QString, column);
    QFETCH(QString, extra);
    QFETCH(QVariant, key);
    QFETCH(QVariant, expected);
    // On PostgreSQL, a text key is expected to throw instead of returning a null result.
    if (m_fx->isPostgres() && key.typeId() == QMetaType::QString) {
        // PostgreSQL, like the plant's Oracle server, refuses a text that is no number for a
        // number column; either way the key stays a value.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, BuscaValor("NORVA_MAT.CAMARA", column, "NUMERO_CAMARA", extra, key));
        return;
    }
    const QVariant got = BuscaValor("NORVA_MAT.CAMARA", column, "NUMERO_CAMARA", extra, key);
    // Null-ness is compared first; values are then compared as strings, so numeric results agree
    // whatever numeric type the engine returns.
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(got.toString(), expected.toString());
}

void TestNorvaRoutines::buscaValorStatementLines()
{
    // The statement BuscaValor builds: one line, or two with the extra condition in parentheses.
    // A broken extra condition surfaces as the engine's error on that statement.
    try {
        BuscaValor("NORVA_MAT.CAMARA", "DESCRICAO", "NUMERO_CAMARA", "NO_SUCH_COLUMN = 1", 5);
        QFAIL("no exception");
    } catch (const DatabaseError &e) {
        // The reported statement names the table NORVA_MAT.CAMARA on PostgreSQL and plain CAMARA
        // on the other engine.
        const QString table = m_fx->isPostgres() ? "NORVA_MAT.CAMARA" : "CAMARA";
        // The key is bound as "?", and the extra condition follows on a second line, wrapped in
        // parentheses after AND, so an OR inside it cannot widen the key match.
        QCOMPARE(e.statement(), QString("SELECT DESCRICAO FROM %1 WHERE NUMERO_CAMARA = ?\nAND (NO_SUCH_COLUMN = 1)").arg(table));
    }
}

void TestNorvaRoutines::empresaAtual()
{
    // A fresh session reports company 0 until setCompany runs.
    QCOMPARE(EmpresaAtual(), QVariant(0));
    setCompany(7);
    QCOMPARE(EmpresaAtual(), QVariant(7));
}

void TestNorvaRoutines::clausulaInTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    // Each accepted type lands in one column only: integer and floating types go to NUMERO,
    // QDateTime to DATA, and strings to CARACTER, and the other two columns stay null.
    QTest::newRow("32-bit integer") << QVariant(int(1234567)) << "NUMERO" << "1234567";
    QTest::newRow("16-bit integer") << QVariant::fromValue<short>(12) << "NUMERO" << "12";
    QTest::newRow("unsigned byte") << QVariant::fromValue<uchar>(200) << "NUMERO" << "200";
    QTest::newRow("double") << QVariant(2.5) << "NUMERO" << "2.5";
    QTest::newRow("single") << QVariant::fromValue<float>(0.5f) << "NUMERO" << "0.5";
    QTest::newRow("date at midnight") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0))) << "DATA" << "2026-03-05 00:00:00";
    QTest::newRow("date with time") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10))) << "DATA" << "2026-03-05 08:09:10";
    // The quote, semicolon and comment marker are stored verbatim, which shows the text is bound
    // and not spliced into SQL.
    QTest::newRow("text") << QVariant(QString("O'Brien; --")) << "CARACTER" << "O'Brien; --";
}

void TestNorvaRoutines::clausulaInTypes()
{
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    // Key 3 is emptied first, so the expected count of 1 reflects only this insert.
    LimpaClausulaIn(3);
    InsereClausulaIn(3, value);
    Query q("Data_Base");
    q.setSqlText("SELECT NUMERO, DATA, CARACTER FROM NORVA.CLAUSULA_IN WHERE CHAVE = 3");
    q.open();
    QCOMPARE(q.recordCount(), 1);
    if (column == "DATA") // stored as a date, not as the text it travelled in
        QCOMPARE(q.fieldByName("DATA").value().typeId(), QMetaType::QDateTime);
    // Dates are compared through a fixed format so that engines with different native date text
    // agree; other columns go through QVariant::toString, which prints 2.5 as "2.5".
    const QString got = column == "DATA" ? q.fieldByName("DATA").asDateTime().toString("yyyy-MM-dd HH:mm:ss")
                                         : q.fieldByName(column).value().toString();
    QCOMPARE(got, stored);
    // other is a const char *, and comparing it with the QString column compares contents.
    for (const char *other : {"NUMERO", "DATA", "CARACTER"})
        if (other != column)
            QVERIFY(q.fieldByName(other).isNull());
}

void TestNorvaRoutines::clausulaInRefusesOtherTypes_data()
{
    QTest::addColumn<QVariant>("value");
    // Every one of these variants must throw the same "invalid data type" message and leave the
    // table unchanged.
    QTest::newRow("null") << QVariant();
    QTest::newRow("boolean") << QVariant(true);
    QTest::newRow("64-bit integer") << QVariant(qint64(5));
    QTest::newRow("32-bit unsigned") << QVariant(5u);
    QTest::newRow("list") << QVariant(QVariantList{1, 2});
}

void TestNorvaRoutines::clausulaInRefusesOtherTypes()
{
    QFETCH(QVariant, value);
    // A valid row goes in first, so the count afterwards shows that the refused call kept existing
    // rows and added none.
    LimpaClausulaIn(4);
    InsereClausulaIn(4, 1);
    try {
        InsereClausulaIn(4, value);
        QFAIL("no exception");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), QString("Tipo de dado inválido!"));
    }
    Query q("Data_Base");
    q.setSqlText("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 4");
    q.open();
    QCOMPARE(q.field(0).asInteger(), 1); // earlier rows stay, nothing new written
}

void TestNorvaRoutines::limpaClausulaInEmptiesOneKey()
{
    InsereClausulaIn(1, 10);
    InsereClausulaIn(2, 20);
    // Only key 1 is emptied, so key 2's row is the one left.
    LimpaClausulaIn(1);
    Query q("Data_Base");
    q.setSqlText("SELECT CHAVE FROM NORVA.CLAUSULA_IN");
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(0).asInteger(), 2);
}

void TestNorvaRoutines::substituiTexto_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("result");
    // Occurrences are replaced left to right, and the scan resumes after the inserted text. So
    // "::" with ":" replaced by "::" gives four colons with no endless loop, and "aaa" with "aa"
    // matches once at the start, leaving "ba".
    QTest::newRow("every occurrence") << "a:b:c" << ":" << "::" << "a::b::c";
    QTest::newRow("no rescan of a replacement") << "::" << ":" << "::" << "::::";
    QTest::newRow("no overlap") << "aaa" << "aa" << "b" << "ba";
    // An empty search text returns the input unchanged instead of inserting between characters.
    QTest::newRow("empty old text") << "abc" << "" << "x" << "abc";
    QTest::newRow("absent") << "abc" << "z" << "x" << "abc";
    // Replacing with nothing strips the prefix, the way session parameter names lose "*BDE*".
    QTest::newRow("to nothing") << "*BDE*USER NAME" << "*BDE*" << "" << "USER NAME";
}

void TestNorvaRoutines::substituiTexto()
{
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, result);
    QCOMPARE(SubstituiTexto(text, from, to), result);
}

void TestNorvaRoutines::habilitaFiltrosRoundTrip()
{
    // The P_X sections are bounded by the (I) and (F) markers. The P_X_Y section must stay
    // untouched, because matching is by whole name and not by prefix.
    const QString design = "SELECT * FROM T WHERE A = :A\n"
                           "/*P_X(I)*/ AND B >= :B /*P_X(F)*/\n"
                           "AND C = :C\n"
                           "/*P_X(I)*/ AND D <= :D /*P_X(F)*/\n"
                           "/*P_X_Y(I)*/ AND E = :E /*P_X_Y(F)*/";
    Query q("Data_Base");
    q.setSqlText(design);
    // Disabling rewrites both markers of each section to the (R) form, so the section becomes one
    // comment. It also doubles the colon of each parameter inside, so ":B" becomes "::B" and is no
    // longer a parameter.
    HabilitaFiltros(q, {"P_X"}, false);
    QCOMPARE(q.sqlText(), QString("SELECT * FROM T WHERE A = :A\n"
                                  "/*P_X(R) AND B >= ::B P_X(R)*/\n"
                                  "AND C = :C\n"
                                  "/*P_X(R) AND D <= ::D P_X(R)*/\n"
                                  "/*P_X_Y(I)*/ AND E = :E /*P_X_Y(F)*/"));
    QCOMPARE(q.paramNames(), (QStringList{"A", "C", "E"})); // disabled sections hold no parameters
    // Enabling reverses both rewrites exactly, giving back the design text and all five parameters
    // in their original order.
    HabilitaFiltros(q, {"P_X"}, true);
    QCOMPARE(q.sqlText(), design);
    QCOMPARE(q.paramNames(), (QStringList{"A", "B", "C", "D", "E"}));
}

void TestNorvaRoutines::habilitaFiltrosIsIdempotent()
{
    const QString text = "X /*S(I)*/ :A /*S(F)*/ /*T(R) ::B T(R)*/";
    // Enabling an enabled section, disabling a disabled one, or naming an unknown section changes
    // nothing.
    QCOMPARE(HabilitaFiltrosTexto(text, {"S"}, true), text);
    QCOMPARE(HabilitaFiltrosTexto(text, {"T"}, false), text);
    // With both names enabled, T's disabled form turns back into (I)/(F) markers with a single
    // colon before B.
    QCOMPARE(HabilitaFiltrosTexto(text, {"S", "T"}, true), QString("X /*S(I)*/ :A /*S(F)*/ /*T(I)*/ :B /*T(F)*/"));
    QCOMPARE(HabilitaFiltrosTexto(text, {"NOPE"}, false), text);
}

void TestNorvaRoutines::habilitaFiltrosWithCloseBeforeOpenEnds()
{
    // A closing marker standing before its opening one is left alone; the call ends.
    const QString text = "/*S(F)*/ :A /*S(I)*/ :B";
    // Because S's closing marker comes first, no section is formed and the text comes back
    // unchanged.
    QCOMPARE(HabilitaFiltrosTexto(text, {"S"}, false), text);
}

void TestNorvaRoutines::leParametrosSessaoConsumesTheRows()
{
    // Three rows carry the "*BDE*" prefix with an order value of 1 to 3; the row named OTHER does
    // not.
    QVERIFY(m_fx->exec({
        "INSERT INTO NORVA_SESSION VALUES ('*BDE*USER NAME', 'PLANTA', 2)",
        "INSERT INTO NORVA_SESSION VALUES ('*BDE*DEFAULT COMPANY', '7', 1)",
        "INSERT INTO NORVA_SESSION VALUES ('*BDE*LANGUAGE', '3', 3)",
        "INSERT INTO NORVA_SESSION VALUES ('OTHER', 'x', 0)",
    }));
    // Rows come out sorted by their third value (1, 2, 3), with the prefix stripped, each as
    // NAME=VALUE plus a newline, and OTHER is left out.
    QCOMPARE(LeParametrosSessao(), QString("DEFAULT COMPANY=7\nUSER NAME=PLANTA\nLANGUAGE=3\n"));
    // The rows read are deleted, so a second call returns an empty string.
    QCOMPARE(LeParametrosSessao(), QString()); // consumed
    Query q("Data_Base");
    q.setSqlText("SELECT NAME FROM NORVA.NORVA_SESSION");
    q.open();
    QCOMPARE(q.recordCount(), 1); // other rows stay
}

void TestNorvaRoutines::dataHoraServidorFollowsTheServerClock()
{
    const QDateTime local = QDateTime::currentDateTime();
    // Without an offset, the server's time is within 5 seconds of local time.
    QVERIFY(qAbs(DataHoraServidor().secsTo(local)) < 5);
    // Shifting the engine's clock by 10800 seconds (three hours) must shift DataHoraServidor by
    // the same amount, which shows it reads the server's clock and not the local one.
    QVERIFY(m_fx->exec({"SELECT SET_CLOCK_OFFSET(10800)"}));
    QVERIFY(qAbs(DataHoraServidor().secsTo(local.addSecs(10800))) < 5);
}

QTEST_GUILESS_MAIN(TestNorvaRoutines)
#include "tst_norva_routines.moc"
