/*
 * Checks PageGenerator laying out a two-level grouped design over a TablePipeline: group breaks
 * and footer sums, the order of beforePrint events, keep-together, growing memos, hidden bands,
 * page footers, Page packing, and an unknown break field. twoGroupDesign fixes every size in
 * millimetres, so the expected positions and page breaks can be worked out by hand. allPages
 * drains the generator with a Brazilian Portuguese locale, so printed numbers use comma decimals.
 * Tests watch the layout through beforePrint callbacks that read the PrintContext row, page number
 * and design elements, and through the text and rect items of the resulting pages.
 */
#include "Page.h"
#include "PageGenerator.h"
#include "Pipeline.h"
#include "ReportDesign.h"

#include <QtTest>

using namespace norva::report;

namespace {

Element text(const QString &name, ElementKind kind, const QString &fieldOrCaption, double left, double top,
             double height = 4)
{
    // Labels take the text as their caption and every other kind takes it as a field name. The
    // width is fixed at 40 mm, and positions are relative to the band, so an element at left 50
    // ends up at x 60 on the page once the 10 mm margin is added.
    Element e;
    e.kind = kind;
    e.name = name;
    if (kind == ElementKind::Label)
        e.caption = fieldOrCaption;
    else
        e.field = fieldOrCaption;
    e.left = left;
    e.top = top;
    e.width = 40;
    e.height = height;
    return e;
}

// A4 portrait, 10 mm margins, a 10 mm page header: a page body of 267 mm.
// Groups: G1 on A (outer), G2 on B (inner); 5 mm bands; footers sum V over their group.
std::unique_ptr<ReportDesign> twoGroupDesign()
{
    auto d = std::make_unique<ReportDesign>(QStringLiteral("test"));
    d->pageSetup.paperMm = QSizeF(210, 297);
    d->pageSetup.marginsMm = QMarginsF(10, 10, 10, 10);
    d->pageHeader = Band(QStringLiteral("Header"), 10);
    d->pageHeader.add(text(QStringLiteral("hdr"), ElementKind::Label, QStringLiteral("HDR"), 0, 0));
    // The page number sits at left 100, that is x 110 on the page, clear of the x < 15 window used
    // for group header values.
    Element page = text(QStringLiteral("pageNo"), ElementKind::SystemVariable, QString(), 100, 0);
    page.systemValue = SystemValue::PageNumber;
    d->pageHeader.add(page);

    Group &g1 = d->addGroup(QStringLiteral("G1"), QStringLiteral("A"));
    g1.header = Band(QStringLiteral("H1"), 5);
    g1.header.add(text(QStringLiteral("h1"), ElementKind::DBText, QStringLiteral("A"), 0, 0));
    g1.footer = Band(QStringLiteral("F1"), 5);
    // resetGroup ties each Sum to the group whose break clears it: sum1 restarts with G1 and sum2
    // with G2.
    Element s1 = text(QStringLiteral("sum1"), ElementKind::Sum, QStringLiteral("V"), 0, 0);
    s1.resetGroup = QStringLiteral("G1");
    g1.footer.add(s1);

    Group &g2 = d->addGroup(QStringLiteral("G2"), QStringLiteral("B"));
    g2.header = Band(QStringLiteral("H2"), 5);
    g2.footer = Band(QStringLiteral("F2"), 5);
    Element s2 = text(QStringLiteral("sum2"), ElementKind::Sum, QStringLiteral("V"), 0, 0);
    s2.resetGroup = QStringLiteral("G2");
    g2.footer.add(s2);

    d->detail = Band(QStringLiteral("Detail"), 5);
    // The detail value prints at x 60. Tests count detail rows by that exact left edge.
    d->detail.add(text(QStringLiteral("v"), ElementKind::DBText, QStringLiteral("V"), 50, 0));
    return d;
}

TablePipeline rows(const QList<std::tuple<int, int, double>> &data)
{
    // A and B are stored as qint64 and V as double. Each row's values follow the column order A,
    // B, V.
    TablePipeline p(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("V")});
    for (const auto &[a, b, v] : data)
        p.addRow({QVariant(qint64(a)), QVariant(qint64(b)), QVariant(v)});
    return p;
}

std::vector<Page> allPages(ReportDesign &d, Pipeline &p)
{
    PageGenerator::Options o;
    // The locale is passed explicitly because this test sets no default locale, and the footers
    // must print "3,5" rather than "3.5".
    o.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    PageGenerator gen(d, p, o);
    std::vector<Page> pages;
    Page page;
    while (gen.nextPage(page))
        pages.push_back(std::move(page));
    return pages;
}

const PageItem *findText(const Page &page, const QString &t)
{
    // Returns the first Text item with exactly this text, or nullptr when there is none.
    for (const PageItem &i : page.items)
        if (i.kind == PageItem::Kind::Text && i.text == t)
            return &i;
    return nullptr;
}

} // namespace

class TestPageGenerator : public QObject
{
    Q_OBJECT
private slots:
    void footersSumTheirGroupAndSeeItsLastRow();
    void eventsFireInPageOrder();
    void outerBreakClosesInnerGroups();
    void keepTogetherMovesGroupToNextPage_data();
    void keepTogetherMovesGroupToNextPage();
    void memoGrowsItsBand();
    void hiddenBandsAndElementsPrintNothing();
    void emptyReportPrintsOnePageWithHeader();
    void pageFooterCarriesPageNumbers();
    void packedPageRoundTrips();
    void unknownBreakFieldIsAnError();
};

void TestPageGenerator::footersSumTheirGroupAndSeeItsLastRow()
{
    auto d = twoGroupDesign();
    QList<std::tuple<int, int, double, double>> seen; // A, B at footer time, sum1, sum2
    QList<int> innerFooterRows;
    d->group(QStringLiteral("G2"))->footer.beforePrint = [&](PrintContext &ctx) {
        // position() is the zero-based row index. With the rows below, the inner footer sees rows
        // 1, 2 and 4, the last row of each inner group.
        innerFooterRows << ctx.row.position();
        seen << std::make_tuple(ctx.row.value(QStringLiteral("A")).toInt(), ctx.row.value(QStringLiteral("B")).toInt(),
                                -1.0, ctx.design.elementRef(QStringLiteral("sum2")).value.toDouble());
    };
    QList<double> outerSums;
    d->group(QStringLiteral("G1"))->footer.beforePrint = [&](PrintContext &ctx) {
        outerSums << ctx.design.elementRef(QStringLiteral("sum1")).value.toDouble();
    };
    // B changes after row 1 and A after row 2, so the inner sums are 1.5+2 = 3.5, then 4, then
    // 8+16 = 24. The outer sums are 3.5+4 = 7.5 and 24.
    TablePipeline p = rows({{1, 1, 1.5}, {1, 1, 2}, {1, 2, 4}, {2, 2, 8}, {2, 2, 16}});
    const auto pages = allPages(*d, p);
    QCOMPARE(pages.size(), size_t(1));
    // Inner group restarts when B changes and when A changes (even with the same B).
    QCOMPARE(innerFooterRows, (QList<int>{1, 2, 4}));
    QCOMPARE(std::get<3>(seen[0]), 3.5);
    QCOMPARE(std::get<3>(seen[1]), 4.0);
    QCOMPARE(std::get<3>(seen[2]), 24.0);
    QCOMPARE(outerSums, (QList<double>{7.5, 24.0}));
    // Footer texts are formatted with the regional decimal point.
    QVERIFY(findText(pages[0], QStringLiteral("3,5")));
    QVERIFY(findText(pages[0], QStringLiteral("7,5")));
}

void TestPageGenerator::eventsFireInPageOrder()
{
    auto d = twoGroupDesign();
    QStringList log;
    d->beforePrint = [&](PrintContext &) { log << QStringLiteral("report"); };
    d->pageHeader.beforePrint = [&](PrintContext &ctx) { log << QStringLiteral("page%1").arg(ctx.pageNumber); };
    d->group(QStringLiteral("G1"))->header.beforePrint = [&](PrintContext &ctx) {
        log << QStringLiteral("h1:") + ctx.row.value(QStringLiteral("A")).toString();
    };
    d->group(QStringLiteral("G1"))->footer.beforePrint = [&](PrintContext &ctx) {
        log << QStringLiteral("f1:") + ctx.row.value(QStringLiteral("A")).toString();
    };
    // Enough rows that group 2 starts on page 2.
    QList<std::tuple<int, int, double>> data;
    // Group A=1 needs 5+5+52*5 = 270 mm, more than the 267 mm body, so its last row and its footer
    // spill onto page 2. That puts "page2" before "f1:1" in the log.
    for (int i = 0; i < 60; ++i)
        data << std::make_tuple(i < 52 ? 1 : 2, 1, 1.0);
    TablePipeline p = rows(data);
    // Keep-together is switched off so that group 1 splits where it stands instead of moving
    // whole.
    d->group(QStringLiteral("G1"))->keepTogether = false;
    d->group(QStringLiteral("G2"))->keepTogether = false;
    allPages(*d, p);
    QCOMPARE(log, (QStringList{"report", "page1", "h1:1", "page2", "f1:1", "h1:2", "f1:2"}));
}

void TestPageGenerator::outerBreakClosesInnerGroups()
{
    auto d = twoGroupDesign();
    QStringList order;
    d->group(QStringLiteral("G1"))->footer.beforePrint = [&](PrintContext &) { order << QStringLiteral("F1"); };
    d->group(QStringLiteral("G2"))->footer.beforePrint = [&](PrintContext &) { order << QStringLiteral("F2"); };
    d->group(QStringLiteral("G1"))->header.beforePrint = [&](PrintContext &) { order << QStringLiteral("H1"); };
    d->group(QStringLiteral("G2"))->header.beforePrint = [&](PrintContext &) { order << QStringLiteral("H2"); };
    // B stays 7 across the rows but A changes. The outer break still closes the inner group, so
    // footers close inner first and headers open outer first.
    TablePipeline p = rows({{1, 7, 1}, {2, 7, 1}});
    allPages(*d, p);
    QCOMPARE(order, (QStringList{"H1", "H2", "F2", "F1", "H1", "H2", "F2", "F1"}));
}

void TestPageGenerator::keepTogetherMovesGroupToNextPage_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<int>("secondGroupRows");
    QTest::addColumn<int>("expectedHeaderPage");

    // Group 1 fills 5+10*5+5+5+5 = 70 mm; group 2 needs 20 + rows*5 mm of the remaining 197.
    QTest::newRow("fits on a fresh page: moves") << true << 40 << 2;
    QTest::newRow("no keep-together: splits") << false << 40 << 1;
    // 20 + 60*5 = 320 mm is taller than a page: it is split where it stands.
    QTest::newRow("taller than a page: splits") << true << 60 << 1;
    // 20 + 30*5 = 170 mm fits in the 197 mm left on page 1, so the group stays there.
    QTest::newRow("fits where it starts: stays") << true << 30 << 1;
}

void TestPageGenerator::keepTogetherMovesGroupToNextPage()
{
    QFETCH(bool, keepTogether);
    QFETCH(int, secondGroupRows);
    QFETCH(int, expectedHeaderPage);

    auto d = twoGroupDesign();
    // Keep-together is set on every group alike.
    for (const auto &g : d->groups)
        g->keepTogether = keepTogether;
    QList<std::tuple<int, int, double>> data;
    for (int i = 0; i < 10; ++i)
        data << std::make_tuple(1, 1, 1.0);
    for (int i = 0; i < secondGroupRows; ++i)
        data << std::make_tuple(2, 1, 1.0);
    TablePipeline p = rows(data);
    const auto pages = allPages(*d, p);

    int headerPage = 0;
    const PageItem *header = nullptr;
    for (const Page &page : pages) {
        for (const PageItem &i : page.items)
            if (i.kind == PageItem::Kind::Text && i.text == QLatin1String("2") && i.rect.left() < 15) {
                header = &i;
                break;
            }
        if (header) {
            headerPage = page.number;
            break;
        }
    }
    QCOMPARE(headerPage, expectedHeaderPage);
    if (expectedHeaderPage == 2 && keepTogether) {
        // The moved group starts right under the page header of page 2.
        QCOMPARE(header->rect.top(), 20.0);
        // Nothing of group 2 stayed on page 1: 10 detail rows of group 1 only.
        QCOMPARE(pages[0].texts().count(QStringLiteral("1")), 10 + 1 /*header*/ + 1 /*page no*/);
    }
    // Pages are numbered consecutively from 1, even when a group moved.
    for (size_t i = 0; i < pages.size(); ++i)
        QCOMPARE(pages[i].number, int(i) + 1);
    // Every row printed exactly once, whatever moved.
    int details = 0;
    for (const Page &page : pages)
        for (const PageItem &i : page.items)
            if (i.kind == PageItem::Kind::Text && i.rect.left() == 60.0)
                ++details;
    QCOMPARE(details, 10 + secondGroupRows);
}

void TestPageGenerator::memoGrowsItsBand()
{
    auto d = twoGroupDesign();
    // The memo sits at x 130, is 20 mm wide and may break between any two characters. The rows are
    // short, long and empty. memoLines.mid(1) therefore holds only the long text's lines, assuming
    // the empty memo prints none.
    Element m = text(QStringLiteral("memo"), ElementKind::Memo, QStringLiteral("M"), 120, 0.5, 4);
    m.width = 20;
    m.wrap = WrapMode::Anywhere;
    d->detail.add(m);
    Element frame;
    frame.kind = ElementKind::Shape;
    frame.name = QStringLiteral("frame");
    frame.left = 0;
    frame.width = 190;
    frame.height = 5;
    // The frame has no rect of its own in the expectations: it spans the band and must take the
    // band's grown height.
    frame.stretchWithBand = true;
    d->detail.add(frame);

    TablePipeline p(QStringList{"A", "B", "V", "M"});
    p.addRow({qint64(1), qint64(1), 1.0, QStringLiteral("short")});
    p.addRow({qint64(1), qint64(1), 2.0, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")});
    p.addRow({qint64(1), qint64(1), 3.0, QString()});
    const auto pages = allPages(*d, p);
    const Page &page = pages.at(0);

    QStringList memoLines;
    for (const PageItem &i : page.items)
        if (i.kind == PageItem::Kind::Text && i.rect.left() == 130.0)
            memoLines << i.text;
    QVERIFY2(memoLines.size() >= 4, qPrintable(memoLines.join(u'|')));
    // Wrapped at any character: the lines rebuild the text with nothing lost.
    QCOMPARE(memoLines.mid(1).join(QString()), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));

    const PageItem *second = findText(page, QStringLiteral("2"));
    const PageItem *third = findText(page, QStringLiteral("3"));
    QVERIFY(second && third);
    // A band's height is read as the gap between the tops of consecutive detail values ("2" then
    // "3"). It must exceed two 5 mm bands.
    const double secondBand = third->rect.top() - second->rect.top();
    QVERIFY2(secondBand > 5.0 * 2, qPrintable(QString::number(secondBand)));
    // The frame stretched with the band.
    std::vector<double> frames;
    for (const PageItem &i : page.items)
        if (i.kind == PageItem::Kind::Rect)
            frames.push_back(i.rect.height());
    // There is one frame rect per detail row. The first keeps its 5 mm height, and the second
    // matches the grown band.
    QCOMPARE(frames.size(), size_t(3));
    QCOMPARE(frames[0], 5.0);
    QVERIFY(qAbs(frames[1] - secondBand) < 1e-9);
}

void TestPageGenerator::hiddenBandsAndElementsPrintNothing()
{
    auto d = twoGroupDesign();
    d->group(QStringLiteral("G1"))->header.visible = false;
    // sum2 is hidden while G2's bands still print. With two rows of V 1 and 2, both sums reach 3,
    // but only sum1 prints it.
    d->elementRef(QStringLiteral("sum2")).visible = false;
    double sumAtFooter = 0;
    d->group(QStringLiteral("G1"))->footer.beforePrint = [&](PrintContext &ctx) {
        sumAtFooter = ctx.design.elementRef(QStringLiteral("sum1")).value.toDouble();
    };
    TablePipeline p = rows({{5, 1, 1}, {5, 1, 2}});
    const auto pages = allPages(*d, p);
    const QStringList texts = pages.at(0).texts();
    QVERIFY(!texts.contains(QStringLiteral("5")));          // group header hidden
    QCOMPARE(texts.count(QStringLiteral("3")), 1);           // only the outer sum
    QCOMPARE(sumAtFooter, 3.0);                               // hidden bands still group and sum
}

void TestPageGenerator::emptyReportPrintsOnePageWithHeader()
{
    auto d = twoGroupDesign();
    bool reportEvent = false;
    d->beforePrint = [&](PrintContext &) { reportEvent = true; };
    // The pipeline has columns but no rows, so only the page header prints: its label and page
    // number 1.
    TablePipeline p(QStringList{"A", "B", "V"});
    const auto pages = allPages(*d, p);
    QCOMPARE(pages.size(), size_t(1));
    QVERIFY(reportEvent);
    QCOMPARE(pages[0].texts(), (QStringList{"HDR", "1"}));
}

void TestPageGenerator::pageFooterCarriesPageNumbers()
{
    auto d = twoGroupDesign();
    // The footer's number prints at 297 - 10 - 6 + 1 = 282 mm. With B = i every row is its own
    // inner group of 15 mm (header, detail, footer), so 120 rows need at least 3 pages.
    d->pageFooter = Band(QStringLiteral("Footer"), 6);
    Element n = text(QStringLiteral("footerPage"), ElementKind::SystemVariable, QString(), 150, 1);
    n.systemValue = SystemValue::PageNumber;
    n.alignment = Qt::AlignRight;
    d->pageFooter.add(n);
    QList<std::tuple<int, int, double>> data;
    for (int i = 0; i < 120; ++i)
        data << std::make_tuple(1, i, 1.0);
    TablePipeline p = rows(data);
    const auto pages = allPages(*d, p);
    QVERIFY(pages.size() >= 3);
    for (const Page &page : pages) {
        double lowest = 0;
        QString lowestText;
        for (const PageItem &i : page.items)
            if (i.kind == PageItem::Kind::Text && i.rect.top() > lowest) {
                lowest = i.rect.top();
                lowestText = i.text;
            }
        QCOMPARE(lowestText, QString::number(page.number));
        QCOMPARE(lowest, 297.0 - 10 - 6 + 1);
        // Nothing runs into the footer.
        for (const PageItem &i : page.items)
            if (i.kind == PageItem::Kind::Text && i.text != lowestText)
                QVERIFY(i.rect.top() + 4 <= 297.0 - 10 - 6 + 1e-6 || i.rect.top() == lowest);
    }
}

void TestPageGenerator::packedPageRoundTrips()
{
    auto d = twoGroupDesign();
    Element img;
    img.kind = ElementKind::Image;
    img.name = QStringLiteral("logo");
    img.left = 150;
    img.width = 20;
    img.height = 8;
    img.image = QImage(4, 4, QImage::Format_RGB32);
    img.image.fill(Qt::red);
    d->pageHeader.add(img);
    TablePipeline p = rows({{1, 1, 1.25}, {1, 2, -3}});
    const auto pages = allPages(*d, p);
    std::vector<QImage> images;
    // The same images vector is passed to both pack calls. Its size of 1 shows that the second
    // call reuses the stored image rather than appending it again. Unpacking then resolves the
    // image through the same vector.
    const QByteArray packed = pages[0].pack(images);
    const QByteArray packedAgain = pages[0].pack(images);
    QCOMPARE(images.size(), size_t(1)); // the image is kept once
    const Page back = Page::unpack(packedAgain, images);
    QCOMPARE(back.number, pages[0].number);
    QCOMPARE(back.texts(), pages[0].texts());
    QCOMPARE(back.items.size(), pages[0].items.size());
    for (size_t i = 0; i < back.items.size(); ++i) {
        // Rects are compared for every item, and baselines and fonts only for text items.
        QCOMPARE(back.items[i].rect, pages[0].items[i].rect);
        if (back.items[i].kind == PageItem::Kind::Text) {
            QCOMPARE(back.items[i].baseline, pages[0].items[i].baseline);
            QVERIFY(back.items[i].font == pages[0].items[i].font);
        }
    }
    QVERIFY(packed.size() > 0);
}

void TestPageGenerator::unknownBreakFieldIsAnError()
{
    auto d = twoGroupDesign();
    // The break field names a column the pipeline does not have. The test expects nextPage to
    // throw std::runtime_error on the first page instead of grouping by an empty value.
    d->group(QStringLiteral("G2"))->breakField = QStringLiteral("B_TYPO");
    TablePipeline p = rows({{1, 1, 1}});
    PageGenerator gen(*d, p);
    Page page;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, gen.nextPage(page));
}

QTEST_MAIN(TestPageGenerator)
#include "tst_pagegenerator.moc"
