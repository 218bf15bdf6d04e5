/*
 * Checks that a QueryPipeline feeds a PageGenerator from an open db::Query without fetching every
 * row up front and without moving the query's own cursor. init fills a 700-row SQLite table on the
 * "host" connection and hands that connection to a db::Database; cleanup releases them in reverse
 * order. One test traces group breaks and per-group sums across the whole table, the other the
 * closed and empty cases.
 */
#include "Page.h"
#include "PageGenerator.h"
#include "QueryPipeline.h"
#include "ReportDesign.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace norva;
using namespace norva::report;

// The report reads an open query through its own row index, fetching rows as it goes.
class TestQueryPipeline : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupsBreakAcrossFetchedChunks();
    void closedOrEmptyQueryHasNoRows();

private:
    std::unique_ptr<db::Database> m_db;
};

void TestQueryPipeline::init()
{
    QSqlDatabase host = QSqlDatabase::addDatabase("QSQLITE", "host");
    host.setDatabaseName(":memory:");
    QVERIFY(host.open());
    QSqlQuery q(host);
    QVERIFY(q.exec("CREATE TABLE MOV (N INTEGER, G INTEGER, V REAL)"));
    // One transaction around the 700 inserts keeps setup quick; otherwise each insert commits on
    // its own.
    QVERIFY(host.transaction());
    // 700 rows; G changes at row 300 and 600, across the pipeline's 256-row chunks.
    for (int i = 0; i < 700; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO MOV VALUES (%1, %2, %3)").arg(i).arg(i / 300).arg(i % 10 * 0.5)));
    QVERIFY(host.commit());
    m_db = std::make_unique<db::Database>();
    m_db->setDatabaseName("Data_Base");
    m_db->adopt("host");
}

void TestQueryPipeline::cleanup()
{
    // The Database goes first so nothing still refers to "host" when the connection is removed.
    m_db.reset();
    QSqlDatabase::removeDatabase("host");
}

void TestQueryPipeline::groupsBreakAcrossFetchedChunks()
{
    db::Query query;
    query.setSqlText("SELECT N, G, V FROM MOV ORDER BY N");
    query.open();
    // Kept so the end of the test can show that reading rows left this cursor where it was.
    const int cursorBefore = query.recNo();

    ReportDesign design("sums");
    design.pageSetup.paperMm = QSizeF(210, 297);
    Group &g = design.addGroup("G", "G");
    g.footer = Band("footer", 5);
    Element s;
    s.kind = ElementKind::Sum;
    s.name = "sum";
    s.field = "V";
    // Resetting on group G makes each footer show only its group's total: 675 and 675, not 675 and
    // 1350.
    s.resetGroup = "G";
    s.width = 30;
    s.height = 4;
    g.footer.add(s);
    design.detail = Band("detail", 5);
    Element n;
    n.kind = ElementKind::DBText;
    n.name = "n";
    n.field = "N";
    n.width = 20;
    n.height = 4;
    design.detail.add(n);
    QList<std::pair<qint64, double>> footers; // last row's N, the group's sum
    // When the footer prints, ctx.row still holds the group's last row, so rows 0 to 299 report N
    // = 299 together with that group's sum.
    g.footer.beforePrint = [&](PrintContext &ctx) {
        footers << std::make_pair(ctx.row.value("N").toLongLong(), ctx.design.elementRef("sum").value.toDouble());
    };

    QueryPipeline rows(query);
    PageGenerator generator(design, rows);
    Page page;
    QVERIFY(generator.nextPage(page));
    // Checked after the first page only, when a reader that fetches on demand cannot yet have all
    // 700 rows.
    QVERIFY2(query.fetchedRowCount() < 700, "rows are read as the report needs them");
    int pages = 1;
    while (generator.nextPage(page))
        ++pages;
    QCOMPARE(generator.rowsDone(), 700);
    // Each group of 300 rows holds 30 runs of 0 + 0.5 + ... + 4.5 = 22.5.
    QCOMPARE(footers, (QList<std::pair<qint64, double>>{{299, 675.0}, {599, 675.0}, {699, 225.0}}));
    QCOMPARE(query.recNo(), cursorBefore); // the query's own cursor did not move
    // 700 detail lines of 5 mm alone are 3500 mm, about 11.8 page heights of 297 mm.
    QVERIFY(pages > 10);
}

void TestQueryPipeline::closedOrEmptyQueryHasNoRows()
{
    db::Query closed;
    QueryPipeline none(closed);
    // A query that was never opened gives no first row and is at end of data at once.
    QVERIFY(!none.first());
    QVERIFY(none.eof());

    db::Query empty;
    empty.setSqlText("SELECT N FROM MOV WHERE N < 0");
    empty.open();
    QueryPipeline rows(empty);
    // An opened query that matches nothing, since N is never negative, gives no first row, nothing
    // ahead and an invalid value for column 0.
    QVERIFY(!rows.first());
    QVERIFY(!rows.hasNext());
    QVERIFY(!rows.peekValue(0).isValid());
}

QTEST_MAIN(TestQueryPipeline)
#include "tst_querypipeline.moc"
