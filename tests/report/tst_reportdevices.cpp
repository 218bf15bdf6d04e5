/*
 * Drives a Report through its PDF file, printer and screen devices; on screen a PageViewer lays
 * out pages in event-loop slices while the user pages, zooms, cancels or prints. Every test builds
 * the same A4 listing and a TablePipeline of numbered rows, so page counts follow from 54 detail
 * rows a page. A Report runs one generation at a time, and its generating state must clear whether
 * a run finishes, fails, is cancelled or loses its viewer or report. PDF contents are checked with
 * an external text extractor only when NORVA_PDFTOTEXT is defined.
 */
#include "PageProducer.h"
#include "PageViewer.h"
#include "Pipeline.h"
#include "Report.h"
#include "ReportDesign.h"

#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace norva::report;

namespace {

// A4 portrait listing: a header with the page number, one 5 mm line per row.
std::unique_ptr<ReportDesign> listingDesign()
{
    auto d = std::make_unique<ReportDesign>(QStringLiteral("listing"));
    d->pageSetup.paperMm = QSizeF(210, 297);
    d->pageHeader = Band(QStringLiteral("Header"), 12);
    Element title;
    title.kind = ElementKind::Label;
    title.name = QStringLiteral("title");
    title.caption = QStringLiteral("Listagem de Teste");
    title.width = 100;
    title.height = 6;
    title.font.pointSize = 14;
    d->pageHeader.add(title);
    Element page;
    page.kind = ElementKind::SystemVariable;
    page.name = QStringLiteral("page");
    page.systemValue = SystemValue::PageNumber;
    // The page number sits right-aligned in a box from 150 to 190 mm, clear of the 100 mm wide
    // title.
    page.left = 150;
    page.width = 40;
    page.height = 5;
    page.alignment = Qt::AlignRight;
    d->pageHeader.add(page);
    d->detail = Band(QStringLiteral("Detail"), 5);
    Element code;
    code.kind = ElementKind::DBText;
    code.name = QStringLiteral("code");
    code.field = QStringLiteral("CODE");
    code.width = 40;
    code.height = 4;
    d->detail.add(code);
    // Copying code carries over kind, size and font, so only name, field, position and alignment
    // change.
    Element weight = code;
    weight.name = QStringLiteral("weight");
    weight.field = QStringLiteral("WEIGHT");
    weight.left = 60;
    weight.alignment = Qt::AlignRight;
    // Formatted through the default locale set in initTestCase: 200 * 1000.5 = 200100 prints as
    // 200.100,000; the part after ';' is the pattern for negatives.
    weight.mask = QStringLiteral("#,0.000;-#,0.000");
    d->detail.add(weight);
    return d;
}

// Runs the event loop until the viewer has laid out `pages` pages; with one page per
// slice the generation is then still under way.
bool waitForPages(PageViewer &viewer, int pages)
{
    // The spy records statusChanged during each wait; a wait that sees no signal for 10 s returns
    // false, so a stalled generation fails the test instead of hanging it.
    QSignalSpy spy(&viewer, &PageViewer::statusChanged);
    while (viewer.pageCount() < pages)
        if (!spy.wait(10000))
            return false;
    return true;
}

std::unique_ptr<TablePipeline> manyRows(int n)
{
    // i = 1 gives CODE "ITEM-00001", zero-padded to five digits, and WEIGHT 1000.5; i = 200 gives
    // "ITEM-00200" and 200100.
    auto p = std::make_unique<TablePipeline>(QStringList{"CODE", "WEIGHT"});
    for (int i = 1; i <= n; ++i)
        p->addRow({QVariant(QStringLiteral("ITEM-%1").arg(i, 5, 10, QChar('0'))), QVariant(i * 1000.5)});
    return p;
}

QString pdfText(const QString &file)
{
#ifdef NORVA_PDFTOTEXT
    QProcess p;
    // -layout keeps the columns and "-" sends the text to standard output; callers count form
    // feeds in it, one per page.
    p.start(NORVA_PDFTOTEXT, {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
#else
    Q_UNUSED(file);
    // Callers guard their text checks with the same macro, so this empty result is never compared.
    return {};
#endif
}

} // namespace

class TestReportDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfFileHasEveryPage();
    void deviceNames();
    void viewerShowsPageOneWhileGenerating();
    void viewerGoesToPagesAsTheyArrive();
    void viewerZoomAndScrollBars();
    void cancelStopsTheGeneration();
    void closingTheViewerMidwayIsSafe();
    void failureInAHandlerReachesTheErrorHandler();
    void oneGenerationAtATime();
    void printerSettingsAndPrintingFromTheViewer();
    void pdfInTheBackgroundCanBeCancelled();
};

void TestReportDevices::initTestCase()
{
    // Set once, before any report formats a number or builds a status text.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestReportDevices::pdfFileHasEveryPage()
{
    QTemporaryDir dir;
    Report report(listingDesign());
    auto rows = manyRows(200); // 54 rows a page: 4 pages
    report.setPipeline(rows.get());
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setFileName(dir.filePath("out.pdf"));
    QSignalSpy progress(&report, &Report::progress);
    // 200 rows at 54 a page make three full pages and 38 rows on the fourth; print returns that
    // count and progress fires once per page.
    QCOMPARE(report.print(), 4);
    QCOMPARE(progress.size(), 4);
#ifdef NORVA_PDFTOTEXT
    const QString text = pdfText(dir.filePath("out.pdf"));
    QCOMPARE(text.count(QChar('\f')), 4);
    QVERIFY(text.contains("ITEM-00001"));
    QVERIFY(text.contains("ITEM-00200"));
    QVERIFY(text.contains("200.100,000")); // 200 * 1000.5 with pt_BR separators
    QCOMPARE(text.count("Listagem de Teste"), 4);
#endif
    // A file that cannot be written is an error, not an empty success.
    report.setFileName(QStringLiteral("/nonexistent-dir/out.pdf"));
    // The failed print must also clear the generating flag, or the next print would be refused as
    // in oneGenerationAtATime.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.print());
    QVERIFY(!report.isGenerating());
}

void TestReportDevices::deviceNames()
{
    Report report(listingDesign());
    for (const QString &name : {QStringLiteral("Screen"), QStringLiteral("Printer"), QStringLiteral("PDFFile")}) {
        report.setDeviceType(name);
        QCOMPARE(report.deviceType(), name);
    }
    // A name outside the three devices is rejected, not stored.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, report.setDeviceType(QStringLiteral("Archive")));
}

void TestReportDevices::viewerShowsPageOneWhileGenerating()
{
    Report report(listingDesign());
    auto rows = manyRows(2000);
    report.setPipeline(rows.get());
    PageViewer viewer;
    viewer.resize(800, 600);
    viewer.setSliceMilliseconds(0); // one page per turn of the event loop
    viewer.setReport(&report);
    QSignalSpy pageChanged(&viewer, &PageViewer::pageChanged);
    QSignalSpy status(&viewer, &PageViewer::statusChanged);
    report.setDevice(Report::Device::Screen);
    report.print();
    QVERIFY(waitForPages(viewer, 1));
    // With 2000 rows and one page per slice, generation is far from done when page 1 appears.
    QVERIFY(viewer.isGenerating());
    QCOMPARE(viewer.absolutePageNo(), 1);
    // Only one pageChanged so far: the view moved to page 1 and the pages arriving after it did
    // not move it.
    QCOMPARE(pageChanged.size(), 1);
    QVERIFY(viewer.statusText().contains("gerando"));

    QSignalSpy finished(&viewer, &PageViewer::generationFinished);
    // The remaining pages arrive slice by slice; 30 s is allowed for all 38.
    QVERIFY(finished.wait(30000));
    QCOMPARE(viewer.pageCount(), 38); // 2000 rows, 54 a page
    QCOMPARE(viewer.statusText(), QString("Página 1 de 38"));
    QVERIFY(status.size() >= 2);
    // Memory stays small: pages are kept packed.
    QVERIFY2(viewer.pages().bytes() < 38 * 16 * 1024, qPrintable(QString::number(viewer.pages().bytes())));
}

void TestReportDevices::viewerGoesToPagesAsTheyArrive()
{
    Report report(listingDesign());
    auto rows = manyRows(2000);
    report.setPipeline(rows.get());
    PageViewer viewer;
    viewer.resize(800, 600);
    viewer.setSliceMilliseconds(0);
    viewer.setReport(&report);
    viewer.generate();
    QVERIFY(waitForPages(viewer, 1));
    viewer.gotoPage(20); // not laid out yet: shown when it is
    QCOMPARE(viewer.absolutePageNo(), 1);
    // QTRY_COMPARE keeps the event loop running until page 20 is laid out and the pending jump
    // happens.
    QTRY_COMPARE(viewer.absolutePageNo(), 20);
    // Asked while generation may still be running; either way the view has to end on page 38.
    viewer.lastPage();
    QSignalSpy finished(&viewer, &PageViewer::generationFinished);
    if (viewer.isGenerating())
        QVERIFY(finished.wait(30000));
    QCOMPARE(viewer.absolutePageNo(), 38);
    // Navigation clamps: next from the last page, page 0 and page 999 all stay within 1 to 38.
    viewer.nextPage();
    QCOMPARE(viewer.absolutePageNo(), 38);
    viewer.priorPage();
    QCOMPARE(viewer.absolutePageNo(), 37);
    viewer.firstPage();
    QCOMPARE(viewer.absolutePageNo(), 1);
    viewer.gotoPage(0);
    QCOMPARE(viewer.absolutePageNo(), 1);
    viewer.gotoPage(5);
    QCOMPARE(viewer.statusText(), QString("Página 5 de 38"));
    viewer.gotoPage(999);
    QCOMPARE(viewer.absolutePageNo(), 38);
    // The page is drawn without trouble at any zoom.
    viewer.show();
    // grab paints the shown widget, so drawing the current page is exercised.
    QVERIFY(!viewer.grab().isNull());
}

void TestReportDevices::viewerZoomAndScrollBars()
{
    Report report(listingDesign());
    auto rows = manyRows(10);
    report.setPipeline(rows.get());
    PageViewer viewer;
    viewer.resize(800, 500);
    viewer.setReport(&report);
    viewer.generate();
    // 10 rows fit one page, so generation ends quickly.
    QTRY_VERIFY(viewer.isFinished());
    const int width = viewer.viewport()->width();
    const int height = viewer.viewport()->height();

    viewer.setZoomSetting(PageViewer::ZoomSetting::PageWidth);
    // Page width fits 210 mm into the viewport less 60 px: a 760 px viewport gives 700 / 210 ≈
    // 3.33 px/mm, leaving nothing to scroll sideways.
    QVERIFY(qAbs(viewer.pixelsPerMm() - (width - 60) / 210.0) < 1e-9);
    QCOMPARE(viewer.horizontalScrollBar()->maximum(), 0);
    QVERIFY(viewer.verticalScrollBar()->maximum() > 0); // a portrait page is taller than the view

    viewer.setZoomSetting(PageViewer::ZoomSetting::WholePage);
    // Whole page takes the smaller of the width and height fits, so the 297 mm height fits too and
    // vertical scrolling ends.
    QVERIFY(qAbs(viewer.pixelsPerMm() - std::min((width - 60) / 210.0, (height - 60) / 297.0)) < 1e-9);
    QCOMPARE(viewer.verticalScrollBar()->maximum(), 0);

    viewer.setZoomPercentage(150);
    QCOMPARE(viewer.zoomSetting(), PageViewer::ZoomSetting::Percentage);
    // A percentage scales the screen's physical size: at 96 dpi, 96 / 25.4 * 1.5 ≈ 5.67 px/mm, so
    // 210 mm needs about 1191 px and overflows the view.
    QVERIFY(qAbs(viewer.pixelsPerMm() - viewer.logicalDpiX() / 25.4 * 1.5) < 1e-9);
    QVERIFY(viewer.horizontalScrollBar()->maximum() > 0);
    viewer.setZoomPercentage(10);
    // At 10% the page is far narrower than the view, so the horizontal bar has no range.
    QCOMPARE(viewer.horizontalScrollBar()->maximum(), 0);
}

void TestReportDevices::cancelStopsTheGeneration()
{
    Report report(listingDesign());
    auto rows = manyRows(5000);
    report.setPipeline(rows.get());
    PageViewer viewer;
    viewer.setSliceMilliseconds(0);
    viewer.setReport(&report);
    // The user presses cancel while page 3 is shown as generated.
    connect(&viewer, &PageViewer::statusChanged, &viewer, [&viewer] {
        if (viewer.isGenerating() && viewer.pageCount() == 3)
            viewer.cancelGeneration();
    });
    viewer.generate();
    QTRY_VERIFY(!viewer.isGenerating());
    const int pages = viewer.pageCount();
    QCOMPARE(pages, 3);
    QVERIFY(!viewer.isGenerating());
    QVERIFY2(viewer.statusText().contains("cancelada"), qPrintable(viewer.statusText()));
    // The extra wait shows that no slice runs after the cancel.
    QTest::qWait(50);
    QCOMPARE(viewer.pageCount(), pages);
    // The report is free again: it prints to a file in full.
    QTemporaryDir dir;
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setFileName(dir.filePath("after-cancel.pdf"));
    // 5000 rows at 54 a page: 92 full pages and 32 rows on page 93.
    QCOMPARE(report.print(), 93);
}

void TestReportDevices::closingTheViewerMidwayIsSafe()
{
    Report report(listingDesign());
    auto rows = manyRows(5000);
    report.setPipeline(rows.get());
    {
        // Destroyed at the end of this block while later pages are still being generated.
        auto viewer = std::make_unique<PageViewer>();
        viewer->setSliceMilliseconds(0);
        viewer->setReport(&report);
        viewer->generate();
        QVERIFY(waitForPages(*viewer, 2));
        QVERIFY(report.isGenerating());
    }
    // Destroying the viewer ends the generation and clears the report's link to it.
    QVERIFY(!report.isGenerating());
    QTest::qWait(20); // no timer of the closed viewer fires
    QCOMPARE(report.viewer(), nullptr);

    // The report dying first is safe too.
    PageViewer viewer;
    viewer.setSliceMilliseconds(0);
    {
        // Reuses the same rows; this report is destroyed while the viewer is still generating from
        // it.
        Report shortLived(listingDesign());
        shortLived.setPipeline(rows.get());
        viewer.setReport(&shortLived);
        viewer.generate();
        QVERIFY(waitForPages(viewer, 1));
        QVERIFY(viewer.isGenerating());
    }
    // The viewer stops once its report is gone, and the wait shows no slice touches the destroyed
    // report.
    QVERIFY(!viewer.isGenerating());
    QTest::qWait(20);
}

void TestReportDevices::failureInAHandlerReachesTheErrorHandler()
{
    Report report(listingDesign());
    auto rows = manyRows(500);
    report.setPipeline(rows.get());
    // Throws at row position 300, after five full 54-row pages (270 rows) are laid out, which is
    // why at least 5 pages survive.
    report.design().detail.beforePrint = [](PrintContext &ctx) {
        if (ctx.row.position() == 300)
            throw std::runtime_error("ORA-00942: table or view does not exist");
    };
    PageViewer viewer;
    viewer.setSliceMilliseconds(0);
    QStringList routed;
    // The failure arrives as a std::exception_ptr; rethrowing it is how its message is read.
    viewer.setErrorHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            routed << QString::fromUtf8(ex.what());
        }
    });
    viewer.setReport(&report);
    QSignalSpy failed(&viewer, &PageViewer::generationFailed);
    viewer.generate();
    QVERIFY(failed.wait(30000));
    QCOMPARE(routed, QStringList{"ORA-00942: table or view does not exist"});
    // The same message is also shown in the status text.
    QVERIFY(viewer.statusText().contains("ORA-00942"));
    QVERIFY(viewer.pageCount() >= 5); // the pages before the failure stay viewable
    QVERIFY(!report.isGenerating());
}

void TestReportDevices::oneGenerationAtATime()
{
    Report report(listingDesign());
    auto rows = manyRows(3000);
    report.setPipeline(rows.get());
    PageViewer viewer;
    viewer.setSliceMilliseconds(0);
    viewer.setReport(&report);
    viewer.generate();
    QVERIFY(waitForPages(viewer, 1));
    // Both would move the same pipeline: the second is refused while the first runs.
    report.setDeviceType(QStringLiteral("PDFFile"));
    QTemporaryDir dir;
    report.setFileName(dir.filePath("x.pdf"));
    // The PDF print throws rather than waiting, and the screen generation keeps running.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.print());
    QVERIFY(viewer.isGenerating());
}

void TestReportDevices::printerSettingsAndPrintingFromTheViewer()
{
    QTemporaryDir dir;
    auto design = listingDesign();
    design->pageSetup.paperMm = QSizeF(297, 210); // landscape A4
    Report report(std::move(design));
    report.printSettings().copies = 2;
    report.printSettings().outputFileName = dir.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // configurePrinter turns the design's 297 × 210 mm paper into A4 landscape and carries the
    // copy count over to the printer.
    report.configurePrinter(printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.docName(), QString("Report"));
    QCOMPARE(printer.copyCount(), 2);
    // Full-page mode places output from the paper's edge rather than from the printer's margins.
    QVERIFY(printer.fullPage());

    // Printing from the viewer finishes the generation and prints the pages it holds.
    auto rows = manyRows(600);
    report.setPipeline(rows.get());
    PageViewer viewer;
    viewer.setSliceMilliseconds(0);
    viewer.setReport(&report);
    viewer.generate();
    QVERIFY(waitForPages(viewer, 1));
    // Printing from the viewer first runs the rest of the generation, so it is finished as soon as
    // print returns.
    viewer.print();
    QVERIFY(viewer.isFinished());
    // The landscape page is 210 mm tall, so 600 rows need 17 pages instead of the 12 a portrait
    // page would give.
    QCOMPARE(viewer.pageCount(), 17);
#ifdef NORVA_PDFTOTEXT
    const QString text = pdfText(dir.filePath("printed.pdf"));
    QCOMPARE(text.count(QChar('\f')), 17);
    QVERIFY(text.contains("ITEM-00600"));
#endif
}

void TestReportDevices::pdfInTheBackgroundCanBeCancelled()
{
    QTemporaryDir dir;
    Report report(listingDesign());
    auto rows = manyRows(3000);
    report.setPipeline(rows.get());
    report.setDeviceType("PDFFile");
    report.setFileName(dir.filePath("background.pdf"));

    QObject owner;
    // startPrint only prepares a PageProducer, given owner; nothing is produced until start.
    PageProducer *producer = report.startPrint(&owner);
    producer->setSliceMilliseconds(0);
    QSignalSpy progress(&report, &Report::progress);
    QSignalSpy finished(producer, &PageProducer::finished);
    // Runs in slices on the event loop with progress per page: 3000 rows at 54 a page make 55 full
    // pages plus one more, 56.
    producer->start();
    QVERIFY(finished.wait(30000));
    QCOMPARE(producer->pageCount(), 56);
    QCOMPARE(progress.size(), 56);
    QVERIFY(!report.isGenerating());
#ifdef NORVA_PDFTOTEXT
    QCOMPARE(pdfText(dir.filePath("background.pdf")).count(QChar('\f')), 56);
#endif

    // Cancelled after two pages: the half-written file is removed.
    report.setFileName(dir.filePath("cancelled.pdf"));
    PageProducer *second = report.startPrint(&owner);
    second->setSliceMilliseconds(0);
    // Cancels from pageAdded when the second page arrives, so exactly 2 pages are produced.
    connect(second, &PageProducer::pageAdded, second, [second](int pages) {
        if (pages == 2)
            second->cancel();
    });
    QSignalSpy cancelled(second, &PageProducer::cancelled);
    second->start();
    QVERIFY(cancelled.wait(30000));
    QCOMPARE(second->pageCount(), 2);
    QVERIFY(!QFile::exists(dir.filePath("cancelled.pdf")));
    QVERIFY(!report.isGenerating());
}

QTEST_MAIN(TestReportDevices)
#include "tst_reportdevices.moc"
