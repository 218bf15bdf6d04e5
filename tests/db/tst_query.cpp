/*
 * Exercises Query and Database over a shared SQLite connection: each test builds a fresh in-memory
 * host connection with table T holding three rows, and a Database component registered as
 * "Data_Base" adopts it. Queries are mostly built without an alias and still run on that adopted
 * connection. The tests cover how parameters are tracked as the SQL text changes, bidirectional
 * and one-way navigation, lazy fetching, typed field access under the Brazilian Portuguese locale,
 * errors raised as DatabaseError, and how adopting, detaching, closing and owning a connection
 * affect open queries and the host's connection.
 */
#include "SqlTestHelpers.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace norva::db;

// Each test gets a fresh in-memory host connection that the module's component adopts,
// the way the host hands its connection over.
class TestQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aliasIsFoundInAnyCase();
    void parametersSurviveTextChanges();
    void unknownAndUnsetParametersFail();
    void repeatedParameterBindsOneValue();
    void navigationBothWays();
    void rowsAreFetchedLazily();
    void oneWayQueryKeepsOnlyWhatIsAhead();
    void typedFieldAccess_data();
    void typedFieldAccess();
    void engineErrorCarriesItsMessage();
    void blockRunsEveryStatement();
    void localEditsStayClientSide();
    void detachNeverClosesTheHostConnection();
    void closeDatasetsClosesOpenQueries();
    void ownConnectionRunsAfterConnect();
    void failingAfterConnectLeavesItClosed();
    void missingFileIsNamedAndNotCreated();

private:
    std::unique_ptr<Database> m_db;
};

// The locale is set first because displayText() formats with it: comma decimals and day/month/year
// dates, as the typedFieldAccess rows expect.
void TestQuery::init()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QSqlDatabase host = QSqlDatabase::addDatabase("QSQLITE", "host");
    host.setDatabaseName(":memory:");
    QVERIFY(host.open());
    QVERIFY(execAll(host, {
        "CREATE TABLE T (ID INTEGER, NAME TEXT, PESO REAL, DATA TEXT)",
        "INSERT INTO T VALUES (1, 'um', 1.5, '2026-03-01 00:00:00')",
        "INSERT INTO T VALUES (2, 'dois', NULL, '2026-03-02 10:20:30')",
        "INSERT INTO T VALUES (3, NULL, 1234.25, NULL)",
    }));
    m_db = std::make_unique<Database>();
    m_db->setDatabaseName("Data_Base");
    m_db->adopt("host");
}

// The component is destroyed before the connection is removed, so no Database still holds the
// named connection when Qt drops it.
void TestQuery::cleanup()
{
    m_db.reset();
    QSqlDatabase::removeDatabase("host");
}

// Lookup by alias ignores case, both through Database::find and through a Query constructed with
// an alias.
void TestQuery::aliasIsFoundInAnyCase()
{
    QCOMPARE(Database::find("data_base"), m_db.get());
    QCOMPARE(Database::find("DATA_BASE"), m_db.get());
    QVERIFY(!Database::find("other"));
    Query q("dAtA_bAsE");
    q.setSqlText("SELECT COUNT(*) N FROM T");
    q.open();
    QCOMPARE(q.fieldByName("n").asInteger(), 3);
}

// A bound value survives added lines as long as its name still appears in the text; names are
// listed in order of first appearance. With ID 2 and NAME not 'x', the single row is 'dois'.
void TestQuery::parametersSurviveTextChanges()
{
    Query q;
    q.setSql({"SELECT NAME FROM T", "WHERE ID = :ID"});
    q.paramByName("id").setAsInteger(2);
    q.addSql("AND NAME <> :OTHER");
    QCOMPARE(q.paramNames(), (QStringList{"ID", "OTHER"}));
    QCOMPARE(q.paramByName("ID").value().toInt(), 2); // kept: the name remains
    q.paramByName("OTHER").setAsString("x");
    q.open();
    QCOMPARE(q.fieldByName("NAME").asString(), QStringLiteral("dois"));
    // Replacing the whole text drops parameters whose names no longer appear and closes the open
    // result.
    q.setSqlText("SELECT NAME FROM T WHERE ID = :NEWID");
    QCOMPARE(q.paramNames(), QStringList{"NEWID"});
    QVERIFY(!q.isActive()); // changing the text closes the query
}

// An unknown name throws at once, and opening with a parameter never set throws too; only an
// explicit null counts as set. ID = NULL matches nothing, so the result is empty.
void TestQuery::unknownAndUnsetParametersFail()
{
    Query q;
    q.setSqlText("SELECT * FROM T WHERE ID = :ID");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.paramByName("NOPE"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
    q.paramByName("ID").setValue(QVariant()); // an explicit null binds NULL
    q.open();
    QVERIFY(q.isEmpty());
}

// One value binds every occurrence of :K, so K = 1 matches IDs 1 and 2; the ':K' inside quotes is
// text, not a parameter, and matches no NAME.
void TestQuery::repeatedParameterBindsOneValue()
{
    Query q;
    q.setSqlText("SELECT COUNT(*) FROM T WHERE ID = :K OR ID = :K + 1 OR ':K' = NAME");
    q.paramByName("K").setAsInteger(1);
    q.open();
    QCOMPARE(q.field(0).asInteger(), 2);
}

// Moving past the last row sets eof but keeps the current row at 3; prior() returns false at the
// first row and sets bof; last() lands on the last row with eof set; recNo counts from zero.
void TestQuery::navigationBothWays()
{
    Query q;
    q.setSqlText("SELECT ID FROM T ORDER BY ID");
    q.open();
    QVERIFY(q.bof() && !q.eof());
    QList<int> seen;
    while (!q.eof()) {
        seen << int(q.field(0).asInteger());
        q.next();
    }
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
    QCOMPARE(q.field(0).asInteger(), 3); // stays on the last row once past it
    QVERIFY(q.prior());
    QCOMPARE(q.field(0).asInteger(), 2);
    QVERIFY(q.prior());
    QVERIFY(!q.prior());
    QVERIFY(q.bof());
    QVERIFY(q.last());
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 3);
    QVERIFY(q.first());
    QCOMPARE(q.recNo(), 0);

    // With no rows, both bof and eof hold, field values read as null and next() fails.
    q.setSqlText("SELECT ID FROM T WHERE 1 = 0");
    q.open();
    QVERIFY(q.eof() && q.bof() && q.isEmpty());
    QVERIFY(q.field(0).isNull());
    QVERIFY(!q.next());
}

// The recursive query yields 1 to 5000, so row index 2500 holds 2501. Opening fetches only part of
// it, valueAt fetches up to the asked row, and recordCount forces the rest.
void TestQuery::rowsAreFetchedLazily()
{
    Query q;
    q.setSqlText("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5000) "
                 "SELECT I FROM N");
    q.open();
    QVERIFY(q.fetchedRowCount() < 5000);
    QCOMPARE(q.valueAt(2500, 0).toInt(), 2501);
    QCOMPARE(q.recordCount(), 5000);
    QVERIFY(q.allFetched());
}

// A one-way query holds at most two rows beyond the current one, so fetched minus recNo stays
// within 2. The sum of 1 to 1000 is 500500.
void TestQuery::oneWayQueryKeepsOnlyWhatIsAhead()
{
    Query q;
    q.setUnidirectional(true);
    q.setSqlText("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) SELECT I FROM N");
    q.open();
    qint64 sum = 0;
    int maxHeld = 0;
    while (!q.eof()) {
        sum += q.field(0).asInteger();
        maxHeld = qMax(maxHeld, q.fetchedRowCount() - q.recNo());
        q.next();
    }
    QCOMPARE(sum, 500500);
    QVERIFY(maxHeld <= 2);
    // After the loop the last row stays current; prior() just returns false, while first() throws
    // because a one-way query cannot go back.
    QCOMPARE(q.field(0).asInteger(), 1000);
    QVERIFY(!q.prior());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.first());
}

// Each row picks a row of T by ID, a column, the expected display text, the float value and null
// state; with the Brazilian locale 1.5 shows as "1,5" and 1234.25 without grouping as "1234,25".
void TestQuery::typedFieldAccess_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("asFloat");
    QTest::addColumn<bool>("isNull");

    QTest::newRow("integer") << 1 << "ID" << "1" << 1.0 << false;
    QTest::newRow("real with regional decimal comma") << 1 << "PESO" << "1,5" << 1.5 << false;
    QTest::newRow("real without grouping") << 3 << "PESO" << "1234,25" << 1234.25 << false;
    QTest::newRow("null real") << 2 << "PESO" << "" << 0.0 << true;
    // The stored text comes back as a date-time; at midnight only the day is shown, otherwise the
    // time is added.
    QTest::newRow("midnight date shows the day") << 1 << "DATA" << "01/03/2026" << 0.0 << false;
    QTest::newRow("date with time") << 2 << "DATA" << "02/03/2026 10:20:30" << 0.0 << false;
    QTest::newRow("null text") << 3 << "NAME" << "" << 0.0 << true;
}

void TestQuery::typedFieldAccess()
{
    QFETCH(int, id);
    QFETCH(QString, column);
    QFETCH(QString, display);
    QFETCH(double, asFloat);
    QFETCH(bool, isNull);
    Query q;
    q.setSqlText("SELECT * FROM T WHERE ID = :ID");
    q.paramByName("ID").setAsInteger(id);
    q.open();
    const Field f = q.fieldByName(column);
    QCOMPARE(f.displayText(), display);
    QCOMPARE(f.isNull(), isNull);
    // Float conversion is checked only on numeric and text columns; DATA is checked for its
    // date-time type instead.
    if (column != "DATA")
        QCOMPARE(f.asFloat(), asFloat);
    else
        QCOMPARE(f.value().typeId(), QMetaType::QDateTime);
}

// The engine's own text is kept in the message, and a failed open leaves the query inactive.
void TestQuery::engineErrorCarriesItsMessage()
{
    Query q;
    q.setSqlText("SELECT * FROM NO_SUCH_TABLE");
    try {
        q.open();
        QFAIL("no exception");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains("no such table"), qPrintable(e.message()));
    }
    QVERIFY(!q.isActive());
    Query text;
    text.setSqlText("SELECT NAME FROM T WHERE ID = 1");
    text.open();
    // Reading the text 'um' as a float and naming a column that does not exist both throw.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, text.field(0).asFloat());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, text.fieldByName("MISSING"));
}

// A BEGIN ... END block is split into two statements, each binding its own parameter; deleting IDs
// 1 and 2 leaves one row.
void TestQuery::blockRunsEveryStatement()
{
    Query q;
    q.setSqlText("BEGIN\n DELETE FROM T WHERE ID = :A;\n DELETE FROM T WHERE ID = :B;\nEND;");
    q.paramByName("A").setAsInteger(1);
    q.paramByName("B").setAsInteger(2);
    q.execSql();
    QCOMPARE(q.preparedStatements().size(), 2);
    Query c;
    c.setSqlText("SELECT COUNT(*) FROM T");
    c.open();
    QCOMPARE(c.field(0).asInteger(), 1);
}

// setLocalValue changes only the fetched copy of row 0, column 1; reopening reads the stored 'um'
// again.
void TestQuery::localEditsStayClientSide()
{
    Query q;
    q.setSqlText("SELECT ID, NAME FROM T ORDER BY ID");
    q.open();
    q.setLocalValue(0, 1, "editado");
    QCOMPARE(q.fieldByName("NAME").asString(), QStringLiteral("editado"));
    q.close();
    q.open();
    QCOMPARE(q.fieldByName("NAME").asString(), QStringLiteral("um"));
}

// Detaching closes the component's queries but leaves the host's connection open, and destroying
// the component does the same. With the alias gone, opening the query throws, as does adopting a
// connection name that was never added.
void TestQuery::detachNeverClosesTheHostConnection()
{
    Query q;
    q.setSqlText("SELECT ID FROM T");
    q.open();
    m_db->detach();
    QVERIFY(!q.isActive());
    QVERIFY(QSqlDatabase::database("host", false).isOpen());
    m_db->adopt("host");
    m_db.reset();
    QVERIFY(QSqlDatabase::database("host", false).isOpen());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open()); // no component of that alias any more
    m_db = std::make_unique<Database>();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->adopt("nobody"));
}

void TestQuery::closeDatasetsClosesOpenQueries()
{
    Query a, b;
    a.setSqlText("SELECT 1");
    b.setSqlText("SELECT 2");
    a.open();
    b.open();
    m_db->closeDatasets();
    QVERIFY(!a.isActive());
    QVERIFY(!b.isActive());
}

// The file and table are made through a separate connection that is closed and removed before the
// component opens the same file itself.
void TestQuery::ownConnectionRunsAfterConnect()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("own.db");
    {
        QSqlDatabase make = QSqlDatabase::addDatabase("QSQLITE", "make");
        make.setDatabaseName(file);
        QVERIFY(make.open());
        QVERIFY(execAll(make, {"CREATE TABLE X (A INTEGER)"}));
        make.close();
    }
    QSqlDatabase::removeDatabase("make");

    Database own;
    own.setDatabaseName("Own");
    // Parameters are NAME=value lines; SERVER NAME gives the file, and DEFAULT COMPANY is read
    // back in the callback.
    own.setParams({"SERVER NAME=" + file, "DEFAULT COMPANY=7"});
    QStringList calls;
    own.setAfterConnect([&](Database &sender) {
        calls << sender.param("DEFAULT COMPANY");
        sender.execute("INSERT INTO X VALUES (1)");
    });
    Query q("own");
    q.setSqlText("SELECT COUNT(*) FROM X");
    // The after-connect callback runs once during this on-demand open, before the query runs, so
    // its insert is already counted.
    q.open(); // opens the connection on demand
    QCOMPARE(calls, QStringList{"7"});
    QCOMPARE(q.field(0).asInteger(), 1);
    QCOMPARE(own.state(), Database::State::Own);
    // Parameters cannot change while the component holds its own open connection.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, own.setParams({}));
    own.close();
    QVERIFY(!q.isActive());
    // Adopting does not run the after-connect steps.
    own.adopt("host");
    QCOMPARE(calls.size(), 1);
}

// An exception thrown from the after-connect callback reaches the caller of open() and leaves the
// component not connected.
void TestQuery::failingAfterConnectLeavesItClosed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("own.db");
    {
        QSqlDatabase make = QSqlDatabase::addDatabase("QSQLITE", "make");
        make.setDatabaseName(file);
        QVERIFY(make.open());
        make.close();
    }
    QSqlDatabase::removeDatabase("make");
    Database own;
    own.setDatabaseName("Own");
    own.setParams({"SERVER NAME=" + file});
    own.setAfterConnect([](Database &) { throw DatabaseError("role refused"); });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, own.open());
    QCOMPARE(own.state(), Database::State::NotConnected);
}

// Opening a missing file fails with an error naming the path, and the file must not exist
// afterwards.
void TestQuery::missingFileIsNamedAndNotCreated()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("missing.db");
    Database own;
    own.setDatabaseName("Own");
    own.setParams({"SERVER NAME=" + file});
    try {
        own.open();
        QFAIL("no exception");
    } catch (const DatabaseError &e) {
        QVERIFY(e.message().contains(file));
    }
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
