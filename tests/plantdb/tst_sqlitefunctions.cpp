// The Oracle built-ins and the plant's server packages as the SQLite connection provides them.

#include "PlantDatabaseSqlite.h"
#include "SqlTestHelpers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace norva::plantdb;

namespace {

// A fresh in-memory plant database with its server functions.
class MemoryDb
{
public:
    // Each instance owns one connection name. It is meant to live for the scope of one test
    // function or data row, so the same name can be reused by the next row. qFatal stops the whole
    // run when the database cannot be opened, since no check could run without it.
    explicit MemoryDb(const QString &name, const QString &user = QString())
        : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.setUserName(user);
        if (!db.open())
            qFatal("cannot open in-memory database");
        createSchema(db);
        initializeSqliteConnection(db);
    }
    // The connection is closed before removeDatabase. Callers only hold temporaries from db(), so
    // no handle outlives the connection.
    ~MemoryDb()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // The lookup passes false, so a handle fetched after close stays closed instead of being
    // reopened.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// The single value of "SELECT <expression>", or the engine's error text in *error.
QVariant eval(const QSqlDatabase &db, const QString &expression, QString *error = nullptr)
{
    // The expression is run as a bare "SELECT <expression>" with no dialect rewriting. Built-ins
    // and package routines are therefore called by the flat names the connection registers, such
    // as PKG_NORVA_GET_EMPRESA.
    QSqlQuery q(db);
    // A failed exec and a query with no row both take this path.
    if (!q.exec(QStringLiteral("SELECT ") + expression) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        // The error comes back as non-null text rather than null. A broken expression therefore
        // cannot pass a row that expects a null result.
        return QStringLiteral("<error: %1>").arg(q.lastError().text());
    }
    return q.value(0);
}

// An invalid QVariant, which is how QSqlQuery reports an SQL NULL. Rows use it when the built-in
// must return NULL.
const QVariant Null = QVariant();

} // namespace

class TestSqliteFunctions : public QObject
{
    Q_OBJECT

private slots:
    void oracleBuiltins_data();
    void oracleBuiltins();
    void oracleBuiltinErrors_data();
    void oracleBuiltinErrors();
    void dateTextFollowsSessionFormat();
    void sysdateHonoursClockOffset();

    void companyIsPerConnectionAndNullUntilSet();
    void sessionTablesArePrivateToTheirConnection();
    void initializingTwiceKeepsTheSession();
    void permissaoEmpresa_data();
    void permissaoEmpresa();
    void mensagemErro_data();
    void mensagemErro();
    void reformataCodRastreabilidade_data();
    void reformataCodRastreabilidade();
    void reformataSeesPrefixChangesOfAnyConnection();
    void certificadoContainer();
    void gravaAndZeraInconsistencia();
    void sessionRoutinesCannotHideInViews();
};

// Each row is an expression and its expected value. The expected type also sets the check: QString
// demands a text result, double compares numerically, and int demands a 64-bit integer.
void TestSqliteFunctions::oracleBuiltins_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("decode first match") << "DECODE(3, 1, 'a', 3, 'c', 'd')" << QVariant("c");
    QTest::newRow("decode default") << "DECODE(2, 1, 'a', 'other')" << QVariant("other");
    QTest::newRow("decode no default is null") << "DECODE(2, 1, 'a')" << Null;
    // Unlike '=', DECODE treats NULL as equal to NULL, so the second search value matches.
    QTest::newRow("decode null matches null") << "DECODE(NULL, 1, 'one', NULL, 'none', 'x')" << QVariant("none");
    // '' is Null in Oracle
    QTest::newRow("decode empty text is null") << "DECODE('', NULL, 'null', 'x')" << QVariant("null");
    QTest::newRow("decode text zero selects all") << "DECODE('0', '0', 'all', 'one')" << QVariant("all");
    // Number and numeric text compare as numbers, and 5.0 equals 5. Non-numeric text never equals
    // a number.
    QTest::newRow("decode number against numeric text") << "DECODE(5, '5', 'yes', 'no')" << QVariant("yes");
    QTest::newRow("decode real against integer") << "DECODE(5.0, 5, 'yes', 'no')" << QVariant("yes");
    QTest::newRow("decode text never equals number") << "DECODE('abc', 1, 'yes', 'no')" << QVariant("no");
    QTest::newRow("decode keeps result type") << "DECODE(1, 1, 42, 0)" << QVariant(42);

    QTest::newRow("nvl null") << "NVL(NULL, 7)" << QVariant(7);
    QTest::newRow("nvl empty text") << "NVL('', 'x')" << QVariant("x");
    QTest::newRow("nvl zero kept") << "NVL(0, 7)" << QVariant(0);
    QTest::newRow("nvl2 set") << "NVL2(1, 'a', 'b')" << QVariant("a");
    QTest::newRow("nvl2 null") << "NVL2(NULL, 'a', 'b')" << QVariant("b");

    // Dates are text in the stored form 'YYYY-MM-DD HH:MI:SS'. TRUNC resets the time to midnight,
    // and 'MM' or 'YYYY' also move to the first day of the month or year.
    QTest::newRow("trunc date") << "TRUNC('2024-03-15 13:45:10')" << QVariant("2024-03-15 00:00:00");
    QTest::newRow("trunc date without time") << "TRUNC('2024-03-15')" << QVariant("2024-03-15 00:00:00");
    QTest::newRow("trunc date to month") << "TRUNC('2024-03-15 13:45:10', 'MM')" << QVariant("2024-03-01 00:00:00");
    QTest::newRow("trunc date to year") << "TRUNC('2024-03-15 13:45:10', 'YYYY')" << QVariant("2024-01-01 00:00:00");
    // Numbers are cut toward zero and come back as integers. For example, -12.78 gives -12, not
    // -13.
    QTest::newRow("trunc number") << "TRUNC(12.78)" << QVariant(12);
    QTest::newRow("trunc negative toward zero") << "TRUNC(-12.78)" << QVariant(-12);
    QTest::newRow("trunc to places") << "TRUNC(12.789, 2)" << QVariant(12.78);
    QTest::newRow("trunc numeric text") << "TRUNC('7.9')" << QVariant(7);
    QTest::newRow("trunc null") << "TRUNC(NULL)" << Null;

    QTest::newRow("lpad product code") << "LPAD(123, 10, '0')" << QVariant("0000000123");
    // A width shorter than the text keeps the leading characters: 'abcdef' at width 3 gives 'abc'.
    QTest::newRow("lpad cuts long text") << "LPAD('abcdef', 3)" << QVariant("abc");
    QTest::newRow("lpad blank default") << "LPAD('ab', 5)" << QVariant("   ab");
    QTest::newRow("lpad repeats pad") << "LPAD('a', 6, 'xy')" << QVariant("xyxyxa");
    // Width counts characters, not UTF-8 bytes. 'ção' is three characters, so two '*' are added to
    // reach 5.
    QTest::newRow("lpad counts characters") << "LPAD('ção', 5, '*')" << QVariant("**ção");
    // A result of length zero is the empty string, which counts as null here.
    QTest::newRow("lpad zero width is null") << "LPAD('ab', 0)" << Null;
    QTest::newRow("lpad empty text is null") << "LPAD('', 5, 'x')" << Null;
    QTest::newRow("rpad") << "RPAD('ab', 4, '.')" << QVariant("ab..");
    QTest::newRow("rpad cuts") << "RPAD('abcdef', 2)" << QVariant("ab");

    QTest::newRow("to_char date dd/mm/yyyy") << "TO_CHAR('2024-03-05 07:08:09', 'DD/MM/YYYY')" << QVariant("05/03/2024");
    QTest::newRow("to_char date iso") << "TO_CHAR('2024-03-05 07:08:09', 'YYYY-MM-DD')" << QVariant("2024-03-05");
    QTest::newRow("to_char time") << "TO_CHAR('2024-03-05 07:08:09', 'HH24:MI:SS')" << QVariant("07:08:09");
    QTest::newRow("to_char twelve-hour") << "TO_CHAR('2024-03-05 15:08:09', 'HH:MI AM')" << QVariant("03:08 PM");
    QTest::newRow("to_char integer") << "TO_CHAR(42)" << QVariant("42");
    // As in Oracle, the zero before the decimal point is dropped: 0.5 becomes ".5".
    QTest::newRow("to_char fraction as oracle") << "TO_CHAR(0.5)" << QVariant(".5");
    QTest::newRow("to_char negative fraction") << "TO_CHAR(-1.25)" << QVariant("-1.25");
    // FM removes the padding. G and D here give ',' as group separator and '.' as decimal point.
    QTest::newRow("to_char grouped fm") << "TO_CHAR(1234.5, 'FM999G990D00')" << QVariant("1,234.50");
    // Without FM one leading position is kept for the sign. For example, '000' on 7 gives " 007",
    // and '9990.0' on -12.5 gives 7 characters: two blanks then "-12.5".
    QTest::newRow("to_char zeros keep sign blank") << "TO_CHAR(7, '000')" << QVariant(" 007");
    QTest::newRow("to_char negative padded") << "TO_CHAR(-12.5, '9990.0')" << QVariant("  -12.5");
    // An overflowing value fills the format's length plus one with '#': '999' has 3 characters, so
    // "####".
    QTest::newRow("to_char overflow") << "TO_CHAR(12345, '999')" << QVariant("####");
    QTest::newRow("to_char plain text") << "TO_CHAR('abc')" << QVariant("abc");
    QTest::newRow("to_char null") << "TO_CHAR(NULL)" << Null;

    QTest::newRow("to_date date") << "TO_DATE('05/03/2024', 'DD/MM/YYYY')" << QVariant("2024-03-05 00:00:00");
    QTest::newRow("to_date date time")
        << "TO_DATE('05/03/2024 13:14:15', 'DD/MM/YYYY HH24:MI:SS')" << QVariant("2024-03-05 13:14:15");
    // Day and month may be written with one digit.
    QTest::newRow("to_date short fields") << "TO_DATE('5/3/2024', 'DD/MM/YYYY')" << QVariant("2024-03-05 00:00:00");
    QTest::newRow("to_date leap day") << "TO_DATE('29/02/2024', 'DD/MM/YYYY')" << QVariant("2024-02-29 00:00:00");
    // Without a format, text already in the stored form is accepted as it is.
    QTest::newRow("to_date stored form without format")
        << "TO_DATE('2024-03-05 10:00:00')" << QVariant("2024-03-05 10:00:00");
    QTest::newRow("to_date null") << "TO_DATE(NULL, 'DD/MM/YYYY')" << Null;

    QTest::newRow("to_number integer") << "TO_NUMBER('42')" << QVariant(42);
    // Surrounding blanks are ignored. An integer-valued text gives an integer, and a fractional
    // one gives a real.
    QTest::newRow("to_number decimal") << "TO_NUMBER(' 1.5 ')" << QVariant(1.5);
    QTest::newRow("to_number empty is null") << "TO_NUMBER('')" << Null;
    QTest::newRow("to_number number") << "TO_NUMBER(7)" << QVariant(7);

    QTest::newRow("greatest") << "GREATEST(1, 5, 3)" << QVariant(5);
    QTest::newRow("least") << "LEAST(4, 2, 9)" << QVariant(2);
    // Any NULL argument makes the result NULL, whatever the other values.
    QTest::newRow("greatest null wins") << "GREATEST(1, NULL, 3)" << Null;
    // The comparison is numeric, so 10 wins. Compared as text, '2' would win.
    QTest::newRow("greatest numeric not textual") << "GREATEST(2, '10')" << QVariant(10);
    // Stored dates compare as text, which follows time order because the fields run from year down
    // to second.
    QTest::newRow("greatest of dates")
        << "GREATEST('2024-01-02 00:00:00', '2023-12-31 23:00:00')" << QVariant("2024-01-02 00:00:00");

    QTest::newRow("concat skips null") << "CONCAT('a', NULL, 'b')" << QVariant("ab");
    // NULL arguments are skipped. When nothing but NULL or '' remains, the result is NULL instead
    // of ''.
    QTest::newRow("concat of nothing is null") << "CONCAT(NULL, '')" << Null;
    QTest::newRow("concat number as oracle text") << "CONCAT('OP ', 12)" << QVariant("OP 12");

    QTest::newRow("dual has one row") << "COUNT(*) FROM DUAL" << QVariant(1);
}

void TestSqliteFunctions::oracleBuiltins()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    // Each row gets a fresh connection, so no session setting leaks between rows.
    MemoryDb mem(QStringLiteral("builtins"));
    const QVariant actual = eval(mem.db(), expression);
    if (expected.isNull()) {
        QVERIFY2(actual.isNull(), qPrintable(actual.toString()));
        return;
    }
    QVERIFY2(!actual.isNull(), "null result");
    // The type is checked before the value. A built-in returning the number 42 where text "42" is
    // expected fails.
    if (expected.typeId() == QMetaType::QString) {
        QCOMPARE(actual.typeId(), QMetaType::QString);
        QCOMPARE(actual.toString(), expected.toString());
    } else if (expected.typeId() == QMetaType::Double) {
        QCOMPARE(actual.toDouble(), expected.toDouble());
    } else {
        // Whole numbers come back as integers, not as reals or texts.
        QCOMPARE(actual.typeId(), QMetaType::LongLong);
        QCOMPARE(actual.toLongLong(), expected.toLongLong());
    }
}

void TestSqliteFunctions::oracleBuiltinErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("error");

    // Each row expects its Oracle error code to appear somewhere in the engine's error text.
    QTest::newRow("day past month end") << "TO_DATE('31/02/2024', 'DD/MM/YYYY')" << "ORA-01847";
    QTest::newRow("month 13") << "TO_DATE('05/13/2024', 'DD/MM/YYYY')" << "ORA-01843";
    QTest::newRow("letters for digits") << "TO_DATE('ab/03/2024', 'DD/MM/YYYY')" << "ORA-01858";
    QTest::newRow("text after the date") << "TO_DATE('05/03/2024 10', 'DD/MM/YYYY')" << "ORA-01830";
    QTest::newRow("unknown date element") << "TO_CHAR('2024-03-05 00:00:00', 'QQ')" << "ORA-01821";
    QTest::newRow("not a number") << "TO_NUMBER('12a')" << "ORA-01722";
    QTest::newRow("trunc of a word") << "TRUNC('abc')" << "ORA-01722";
    QTest::newRow("bad number format") << "TO_CHAR(1, '99X')" << "ORA-01481";
}

void TestSqliteFunctions::oracleBuiltinErrors()
{
    QFETCH(QString, expression);
    QFETCH(QString, error);
    MemoryDb mem(QStringLiteral("errors"));
    QString message;
    // Only the error text matters, so the returned value is dropped.
    eval(mem.db(), expression, &message);
    QVERIFY2(message.contains(error), qPrintable(message));
}

// Before SET_NLS_PARAMETERS, a date converted without a format keeps the stored form. After it,
// TO_CHAR writes DD/MM/YYYY and TO_DATE reads that form without a format. The second connection
// still shows the stored form, so the setting belongs to one connection.
void TestSqliteFunctions::dateTextFollowsSessionFormat()
{
    MemoryDb mem(QStringLiteral("nls"));
    QCOMPARE(eval(mem.db(), "TO_CHAR('2024-03-05 07:08:09')").toString(), QStringLiteral("2024-03-05 07:08:09"));
    QVERIFY(eval(mem.db(), "SET_NLS_PARAMETERS()").isNull());
    QCOMPARE(eval(mem.db(), "TO_CHAR('2024-03-05 07:08:09')").toString(), QStringLiteral("05/03/2024"));
    QCOMPARE(eval(mem.db(), "TO_DATE('05/03/2024')").toString(), QStringLiteral("2024-03-05 00:00:00"));

    MemoryDb other(QStringLiteral("nls-other"));
    QCOMPARE(eval(other.db(), "TO_CHAR('2024-03-05 07:08:09')").toString(), QStringLiteral("2024-03-05 07:08:09"));
}

void TestSqliteFunctions::sysdateHonoursClockOffset()
{
    MemoryDb mem(QStringLiteral("clock"));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // SYSDATE must return local time in the stored form. The check allows 120 seconds of drift for
    // a slow run.
    const QDateTime now = QDateTime::fromString(eval(mem.db(), "SYSDATE()").toString(), format);
    QVERIFY(now.isValid());
    QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120);

    // The offset is in seconds and shifts SYSDATE forward by that amount.
    eval(mem.db(), "SET_CLOCK_OFFSET(4 * 3600)");
    const QDateTime shifted = QDateTime::fromString(eval(mem.db(), "SYSDATE()").toString(), format);
    QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(shifted) - 4 * 3600) < 120);

    // -86400 is one day back, so TRUNC of SYSDATE gives yesterday at midnight in local time.
    eval(mem.db(), "SET_CLOCK_OFFSET(-86400)");
    QCOMPARE(eval(mem.db(), "TRUNC(SYSDATE())").toString(),
             QDate::currentDate().addDays(-1).startOfDay().toString(format));
}

void TestSqliteFunctions::companyIsPerConnectionAndNullUntilSet()
{
    MemoryDb a(QStringLiteral("company-a"));
    MemoryDb b(QStringLiteral("company-b"));
    // The company starts as NULL on a new connection.
    QVERIFY(eval(a.db(), "PKG_NORVA_GET_EMPRESA()").isNull());

    // The after-connect step binds the company as a floating-point number.
    QSqlQuery set(a.db());
    QVERIFY_SQL(set, prepare("SELECT PKG_NORVA_SET_EMPRESA(?)"));
    set.addBindValue(7.0);
    QVERIFY_SQL(set, exec());
    const QVariant company = eval(a.db(), "PKG_NORVA_GET_EMPRESA()");
    // Although bound as 7.0, the company reads back as the integer 7. Connection b stays NULL, so
    // the value is kept per connection.
    QCOMPARE(company.typeId(), QMetaType::LongLong);
    QCOMPARE(company.toLongLong(), 7);
    QVERIFY(eval(b.db(), "PKG_NORVA_GET_EMPRESA()").isNull());

    QString error;
    // A non-numeric company fails with ORA-06502, and the earlier value 7 stays in place.
    eval(a.db(), "PKG_NORVA_SET_EMPRESA('seven')", &error);
    QVERIFY2(error.contains(QLatin1String("ORA-06502")), qPrintable(error));
    QCOMPARE(eval(a.db(), "PKG_NORVA_GET_EMPRESA()").toLongLong(), 7);
}

void TestSqliteFunctions::sessionTablesArePrivateToTheirConnection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    {
        // Two connections open the same file. Rows written to CLAUSULA_IN and NORVA_SESSION on the
        // first are not seen by the second, so those tables belong to one connection while the
        // rest of the file is shared.
        QSqlDatabase created = openPlantDatabase(path, QStringLiteral("private-1"), OpenMode::Create);
        QSqlDatabase second = openPlantDatabase(path, QStringLiteral("private-2"), OpenMode::MustExist);
        QVERIFY(execAll(created, {"INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 10)",
                                  "INSERT INTO NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*PASSWORD', 's', 1)"}));
        QCOMPARE(eval(created, "COUNT(*) FROM CLAUSULA_IN").toInt(), 1);
        QCOMPARE(eval(second, "COUNT(*) FROM CLAUSULA_IN").toInt(), 0);
        QCOMPARE(eval(second, "COUNT(*) FROM NORVA_SESSION").toInt(), 0);
        // The handles are closed inside the block and go out of scope before removeDatabase is
        // called. QTemporaryDir deletes the file afterwards.
        created.close();
        second.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("private-1"));
    QSqlDatabase::removeDatabase(QStringLiteral("private-2"));
}

void TestSqliteFunctions::initializingTwiceKeepsTheSession()
{
    MemoryDb mem(QStringLiteral("twice"));
    eval(mem.db(), "PKG_NORVA_SET_EMPRESA(3)");
    QVERIFY(execAll(mem.db(), {"INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 10)"}));
    QSqlDatabase db = mem.db();
    // Running the connection setup again on an open connection must keep the company 3 and the row
    // already in CLAUSULA_IN.
    initializeSqliteConnection(db);
    QCOMPARE(eval(mem.db(), "PKG_NORVA_GET_EMPRESA()").toInt(), 3);
    QCOMPARE(eval(mem.db(), "COUNT(*) FROM CLAUSULA_IN").toInt(), 1);
}

// The rows set the rule PERMISSAO_EMPRESA follows. When the session user has no USUARIO_EMPRESA
// rows, every company gives 1; otherwise only granted companies do. User names match in any case,
// and an empty session user gives 1.
void TestSqliteFunctions::permissaoEmpresa_data()
{
    QTest::addColumn<QString>("sessionUser");
    QTest::addColumn<QStringList>("grants"); // "USER:company"
    QTest::addColumn<int>("company");
    QTest::addColumn<int>("expected");

    QTest::newRow("no rows at all: every company") << "ANA" << QStringList{} << 5 << 1;
    QTest::newRow("rows for other users only") << "ANA" << QStringList{"BIA:1"} << 5 << 1;
    QTest::newRow("granted company") << "ANA" << QStringList{"ANA:1", "ANA:2"} << 2 << 1;
    QTest::newRow("company not granted") << "ANA" << QStringList{"ANA:1"} << 2 << 0;
    QTest::newRow("user name in any case") << "ana" << QStringList{"ANA:1"} << 2 << 0;
    QTest::newRow("no session user") << "" << QStringList{"ANA:1"} << 2 << 1;
}

void TestSqliteFunctions::permissaoEmpresa()
{
    QFETCH(QString, sessionUser);
    QFETCH(QStringList, grants);
    QFETCH(int, company);
    QFETCH(int, expected);
    MemoryDb mem(QStringLiteral("permissao"));
    for (const QString &g : grants) {
        QSqlQuery q(mem.db());
        QVERIFY_SQL(q, prepare("INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, ?)"));
        // Each grant "USER:company" is split at ':' into the user name and the company code.
        q.addBindValue(g.section(u':', 0, 0));
        q.addBindValue(g.section(u':', 1, 1).toInt());
        QVERIFY_SQL(q, exec());
    }
    QSqlQuery set(mem.db());
    // SET_SESSION_USER is called for every row, even with an empty name.
    QVERIFY_SQL(set, prepare("SELECT SET_SESSION_USER(?)"));
    set.addBindValue(sessionUser);
    QVERIFY_SQL(set, exec());
    QCOMPARE(eval(mem.db(), QStringLiteral("PERMISSAO_EMPRESA(%1)").arg(company)).toInt(), expected);
}

// The rows set the rule for the message. The first stored pattern found anywhere in the text
// decides the wording. Without a match, five-digit ORA codes are stripped, even when nested, along
// with anything after a line break and the driver's prefixes and trailing remark. Four digits are
// not an Oracle code.
void TestSqliteFunctions::mensagemErro_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("wording of the first matching pattern")
        << "ORA-00001: unique constraint (NORVA.PK_PEDIDO) violated" << QVariant("Registro já cadastrado.");
    QTest::newRow("pattern anywhere in the text")
        << "ORA-02292: integrity constraint (NORVA.FK_LOTE) violated - child record found"
        << QVariant("Existem registros dependentes.");
    QTest::newRow("oracle number removed") << "ORA-20001: Saldo insuficiente" << QVariant("Saldo insuficiente");
    QTest::newRow("nested oracle numbers removed") << "ORA-20001: ORA-20002: Lote bloqueado" << QVariant("Lote bloqueado");
    QTest::newRow("call stack removed")
        << "ORA-20001: Falha no lote\nORA-06512: at \"NORVA.PKG_LOTE\", line 10" << QVariant("Falha no lote");
    QTest::newRow("qt driver prefix and remark removed")
        << "QSQLITE: no such table: LOTE Unable to execute statement" << QVariant("no such table: LOTE");
    QTest::newRow("sqlite prefix removed") << "SQLite error: database is locked" << QVariant("database is locked");
    QTest::newRow("sqlite code name removed") << "SQLITE_BUSY: database is locked" << QVariant("database is locked");
    QTest::newRow("postgres severity removed")
        << "QPSQL: ERROR:  ORA-20003: Empresa inválida" << QVariant("Empresa inválida");
    QTest::newRow("plain text kept") << "Nada a fazer" << QVariant("Nada a fazer");
    QTest::newRow("four-digit number is no oracle code") << "ORA-1234: x" << QVariant("ORA-1234: x");
    QTest::newRow("null") << QString() << QVariant();
}

void TestSqliteFunctions::mensagemErro()
{
    QFETCH(QString, message);
    QFETCH(QVariant, expected);
    MemoryDb mem(QStringLiteral("erro"));
    // The empty pattern must not match everything. 'PK_PEDIDO' also occurs in the first message
    // but was inserted after 'ORA-00001', so its wording is not used.
    QVERIFY(execAll(mem.db(), {
        "INSERT INTO ERRO_MENSAGEM (PADRAO, MENSAGEM) VALUES ('', 'empty pattern never matches')",
        "INSERT INTO ERRO_MENSAGEM (PADRAO, MENSAGEM) VALUES ('ORA-00001', 'Registro já cadastrado.')",
        "INSERT INTO ERRO_MENSAGEM (PADRAO, MENSAGEM) VALUES ('PK_PEDIDO', 'second match is not used')",
        "INSERT INTO ERRO_MENSAGEM (PADRAO, MENSAGEM) VALUES ('child record found', 'Existem registros dependentes.')",
    }));
    // As the error window calls it: "select norva.pkg_erro.mensagem_erro(:1) mensagem from dual".
    QSqlQuery q(mem.db());
    QVERIFY_SQL(q, prepare("SELECT PKG_ERRO_MENSAGEM_ERRO(?) MENSAGEM FROM DUAL"));
    q.addBindValue(message);
    QVERIFY_SQL(q, exec());
    QVERIFY(q.next());
    // A NULL message must give NULL, not an empty text.
    if (expected.isNull())
        QVERIFY(q.value(0).isNull());
    else
        QCOMPARE(q.value(0).toString(), expected.toString());
}

// Company 1 has prefix BR, company 2 NULL and company 3 ''. The prefix is added unless the code
// already starts with it, compared case-sensitively. Codes of companies without a usable prefix
// come back unchanged, and a NULL code gives NULL.
void TestSqliteFunctions::reformataCodRastreabilidade_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("prefix added") << "1, '240101'" << QVariant("BR240101");
    QTest::newRow("already prefixed") << "1, 'BR240101'" << QVariant("BR240101");
    QTest::newRow("prefix is case-sensitive") << "1, 'br240101'" << QVariant("BRbr240101");
    QTest::newRow("numeric code") << "1, 240101" << QVariant("BR240101");
    QTest::newRow("company given as real") << "1.0, '240101'" << QVariant("BR240101");
    QTest::newRow("company without prefix") << "2, '240101'" << QVariant("240101");
    QTest::newRow("company with empty prefix") << "3, '240101'" << QVariant("240101");
    QTest::newRow("unknown company") << "99, '240101'" << QVariant("240101");
    QTest::newRow("null company") << "NULL, '240101'" << QVariant("240101");
    QTest::newRow("null code") << "1, NULL" << QVariant();
}

void TestSqliteFunctions::reformataCodRastreabilidade()
{
    QFETCH(QString, arguments);
    QFETCH(QVariant, expected);
    MemoryDb mem(QStringLiteral("reformata"));
    QVERIFY(execAll(mem.db(), {
        "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, PREFIXO_RASTREABILIDADE) VALUES (1, 'A', 'BR')",
        "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, PREFIXO_RASTREABILIDADE) VALUES (2, 'B', NULL)",
        "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, PREFIXO_RASTREABILIDADE) VALUES (3, 'C', '')",
    }));
    const QVariant actual = eval(mem.db(), "PKG_PARAMETROS_REFORMATA_COD_RASTREABILIDADE(" + arguments + ")");
    if (expected.isNull())
        QVERIFY(actual.isNull());
    else
        QCOMPARE(actual.toString(), expected.toString());
}

void TestSqliteFunctions::reformataSeesPrefixChangesOfAnyConnection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefix.db"));
    {
        // The prefix is read from EMPRESA at each call. Connection b sees a's update at once
        // rather than a value remembered from its first call.
        QSqlDatabase a = openPlantDatabase(path, QStringLiteral("prefix-a"), OpenMode::Create);
        QSqlDatabase b = openPlantDatabase(path, QStringLiteral("prefix-b"), OpenMode::MustExist);
        const QString call = QStringLiteral("PKG_PARAMETROS_REFORMATA_COD_RASTREABILIDADE(1, '77')");
        QVERIFY(execAll(a, {"INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, PREFIXO_RASTREABILIDADE) "
                            "VALUES (1, 'A', 'BR')"}));
        QCOMPARE(eval(a, call).toString(), QStringLiteral("BR77"));
        QCOMPARE(eval(b, call).toString(), QStringLiteral("BR77"));
        QVERIFY(execAll(a, {"UPDATE EMPRESA SET PREFIXO_RASTREABILIDADE = 'UY'"}));
        QCOMPARE(eval(a, call).toString(), QStringLiteral("UY77"));
        QCOMPARE(eval(b, call).toString(), QStringLiteral("UY77"));
        // Inside a transaction of the connection itself, its own change counts at once.
        QVERIFY(execAll(b, {"BEGIN", "UPDATE EMPRESA SET PREFIXO_RASTREABILIDADE = NULL"}));
        QCOMPARE(eval(b, call).toString(), QStringLiteral("77"));
        QVERIFY(execAll(b, {"ROLLBACK"}));
        QCOMPARE(eval(b, call).toString(), QStringLiteral("UY77"));
        a.close();
        b.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prefix-a"));
    QSqlDatabase::removeDatabase(QStringLiteral("prefix-b"));
}

void TestSqliteFunctions::certificadoContainer()
{
    MemoryDb mem(QStringLiteral("container"));
    QVERIFY(execAll(mem.db(), {
        "INSERT INTO CONTAINER (ID_CONTAINER, SEQUENCIAL_PEDIDO, NUMERO, CERTIFICADO) VALUES (1, 1, 'MSCU1', 'CERT-1')",
        "INSERT INTO CONTAINER (ID_CONTAINER, SEQUENCIAL_PEDIDO, NUMERO, CERTIFICADO) VALUES (2, 1, 'MSCU2', NULL)",
    }));
    // The certificate of the container with that ID is returned. A NULL certificate, a missing
    // container or a NULL ID all give NULL.
    QCOMPARE(eval(mem.db(), "PKG_CONTAINER_CERTIFICADO_CONTAINER(1)").toString(), QStringLiteral("CERT-1"));
    QVERIFY(eval(mem.db(), "PKG_CONTAINER_CERTIFICADO_CONTAINER(2)").isNull());
    QVERIFY(eval(mem.db(), "PKG_CONTAINER_CERTIFICADO_CONTAINER(3)").isNull());
    QVERIFY(eval(mem.db(), "PKG_CONTAINER_CERTIFICADO_CONTAINER(NULL)").isNull());
}

void TestSqliteFunctions::gravaAndZeraInconsistencia()
{
    MemoryDb mem(QStringLiteral("inconsistencia"));
    // These inserts list no columns, so the six values follow the table's column order in the
    // schema.
    QVERIFY(execAll(mem.db(), {
        "INSERT INTO INCONSISTENCIA_PENDENTE VALUES (1, '2024-03-05 00:00:00', 10, 'NF', '123', 'Conta inexistente')",
        "INSERT INTO INCONSISTENCIA_PENDENTE VALUES (1, '2024-03-05 00:00:00', 11, 'NF', '124', 'Centro de custo')",
    }));
    // Grava moves every pending row into INCONSISTENCIA_CONTABILIZACAO, here in key order 10 then
    // 11, and empties the pending table.
    eval(mem.db(), "PKG_INCONSISTENCIA_CONTABIL_GRAVA_INCONSISTENCIA()");
    QCOMPARE(eval(mem.db(), "COUNT(*) FROM INCONSISTENCIA_PENDENTE").toInt(), 0);
    QCOMPARE(eval(mem.db(), "group_concat(CHAVE || ':' || DESCRICAO_ERRO, '|') FROM INCONSISTENCIA_CONTABILIZACAO").toString(),
             QStringLiteral("10:Conta inexistente|11:Centro de custo"));

    QVERIFY(execAll(mem.db(), {"INSERT INTO INCONSISTENCIA_PENDENTE (CHAVE) VALUES (12)"}));
    // Zera empties the pending table without recording anything, so the two rows moved earlier
    // remain.
    eval(mem.db(), "PKG_INCONSISTENCIA_CONTABIL_ZERA_INCONSISTENCIA()");
    QCOMPARE(eval(mem.db(), "COUNT(*) FROM INCONSISTENCIA_PENDENTE").toInt(), 0);
    QCOMPARE(eval(mem.db(), "COUNT(*) FROM INCONSISTENCIA_CONTABILIZACAO").toInt(), 2);
}

void TestSqliteFunctions::sessionRoutinesCannotHideInViews()
{
    MemoryDb mem(QStringLiteral("views"));
    // Creating the view succeeds; the routine only fails once the view is read.
    QVERIFY(execAll(mem.db(), {"CREATE VIEW V_SET AS SELECT PKG_NORVA_SET_EMPRESA(9) AS X"}));
    QString error;
    // Reading a view that calls a session-changing routine must fail. The company stays NULL, so
    // no session state can be changed from inside a view.
    eval(mem.db(), "X FROM V_SET", &error);
    QVERIFY2(!error.isEmpty(), "a view changed the session's company");
    QVERIFY(eval(mem.db(), "PKG_NORVA_GET_EMPRESA()").isNull());
}

QTEST_GUILESS_MAIN(TestSqliteFunctions)
#include "tst_sqlitefunctions.moc"
