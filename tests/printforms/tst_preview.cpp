/*
 * Drives the print-preview window TF_Preview through its widgets and keys against generated
 * multi-page reports, and checks the page viewer's state. Most tests call showGenerated, which
 * builds a LongReport, shows a fresh preview and waits until every page is laid out. The rest
 * build the report themselves, to catch the preview mid-generation or inside its modal Execute.
 * The Application created once in initTestCase routes exceptions from handlers into m_errors,
 * which init clears along with the print counter; cleanup destroys the preview before the report
 * it displays.
 */
#include "LongReport.h"
#include "ModalCloser.h"
#include "U_Preview.h"
#include "lookup/NumEdit.h"
#include "platform/report/PageViewer.h"
#include "platform/ui/Application.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QMenu>
#include <QTreeWidget>

using norva::report::PageViewer;

class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnPageOneAtPageWidth();
    void firstPageShowsBeforeTheLastIsLaidOut();
    void pageFieldAndButtons();
    void tooLargeAPageNumberFailsAndStays();
    void zoomItems_data();
    void zoomItems();
    void keys_data();
    void keys();
    void menuShortcuts();
    void executeIsModalAndHandsTheReportBack();
    void outlineListsTheGroupsWithTheirPages();
    void searchFindsTextOnLaterPages();

private:
    // Shows the preview on a report and waits until every page is laid out.
    void showGenerated(int pages);

    std::unique_ptr<norva::ui::Application> m_app;
    std::unique_ptr<LongReport> m_report;
    std::unique_ptr<TF_Preview> m_preview;
    // Messages of exceptions the application caught while running handlers; tests count them to
    // check that a failure was reported exactly once.
    QStringList m_errors;
    // Incremented by the print action installed in showGenerated, so a test can tell whether a
    // shortcut or button reached printing.
    int m_printed = 0;
};

void TestPreview::initTestCase()
{
    // The tests compare Portuguese captions, so pt_BR becomes the default locale before any widget
    // exists.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_app = std::make_unique<norva::ui::Application>();
    m_app->setExceptionHandler([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void TestPreview::init()
{
    m_errors.clear();
    m_printed = 0;
}

void TestPreview::cleanup()
{
    // The viewer was given a raw pointer to the report, so the preview is destroyed first, while
    // the report it points at still exists.
    m_preview.reset();
    m_report.reset();
}

void TestPreview::showGenerated(int pages)
{
    m_report = std::make_unique<LongReport>(pages);
    m_preview = std::make_unique<TF_Preview>();
    m_preview->setPrintAction([this] { ++m_printed; });
    // A fixed 1000 × 700 window makes the view shorter than a page at page width, which the keys
    // test relies on.
    m_preview->resize(1000, 700);
    m_preview->ppViewer1()->setReport(m_report->report.get());
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowActive(m_preview.get()));
    // QTRY_ macros poll the event loop until the condition holds or time runs out. This waits
    // first for Executed, then for the last page.
    QTRY_VERIFY(m_preview->Executed());
    QTRY_VERIFY(m_preview->ppViewer1()->isFinished());
    // The final count confirms the 25-rows-a-page layout, e.g. 8 pages for 200 rows.
    QCOMPARE(m_preview->ppViewer1()->pageCount(), pages);
}

void TestPreview::opensOnPageOneAtPageWidth()
{
    showGenerated(4);
    PageViewer *v = m_preview->ppViewer1();
    // A freshly shown preview sits on page 1 at page width, the zoom box and page field reflect
    // that, and the page field holds focus.
    QCOMPARE(v->absolutePageNo(), 1);
    QCOMPARE(v->zoomSetting(), PageViewer::ZoomSetting::PageWidth);
    QCOMPARE(m_preview->AdrockComboBox1()->currentText(), QString("Largura da Página"));
    QCOMPARE(m_preview->NumEdit1()->Value(), 1.0);
    QVERIFY(m_preview->NumEdit1()->hasFocus());
    QCOMPARE(m_preview->L_Status()->text(), v->statusText());
    QVERIFY(!v->statusText().isEmpty());
}

void TestPreview::firstPageShowsBeforeTheLastIsLaidOut()
{
    // 2000 pages is 50,000 rows, far more than 1 ms slices lay out before page 1 appears, so
    // generation is still running when the checks below are made.
    m_report = std::make_unique<LongReport>(2000);
    m_preview = std::make_unique<TF_Preview>();
    m_preview->ppViewer1()->setSliceMilliseconds(1);
    m_preview->ppViewer1()->setReport(m_report->report.get());
    m_preview->show();
    QTRY_COMPARE(m_preview->ppViewer1()->absolutePageNo(), 1);
    QVERIFY(m_preview->ppViewer1()->isGenerating());
    QVERIFY(m_preview->ppViewer1()->pageCount() < 2000);
    // Closing mid-run stops the generation and frees the report.
    m_preview->close();
    m_preview.reset();
    // m_report is still alive here, so once the preview is gone the report itself can be asked
    // whether generation stopped.
    QVERIFY(!m_report->report->isGenerating());
}

void TestPreview::pageFieldAndButtons()
{
    // Eight pages. Typing 5 goes to page 5, SpeedButton5 to 6, SpeedButton4 twice back to 4,
    // SpeedButton6 to the last page 8 and SpeedButton3 to page 1; the page field follows each
    // move.
    showGenerated(8);
    PageViewer *v = m_preview->ppViewer1();
    TNumEdit *field = m_preview->NumEdit1();
    // Selecting first makes the typed 5 replace the shown 1 instead of giving 15, which is past
    // the eight pages.
    field->selectAll();
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(v->absolutePageNo(), 5);
    m_preview->SpeedButton5()->click();
    QCOMPARE(v->absolutePageNo(), 6);
    QCOMPARE(field->Value(), 6.0);
    m_preview->SpeedButton4()->click();
    m_preview->SpeedButton4()->click();
    QCOMPARE(field->Value(), 4.0);
    m_preview->SpeedButton6()->click();
    QCOMPARE(field->Value(), 8.0);
    m_preview->SpeedButton3()->click();
    QCOMPARE(field->Value(), 1.0);
    QVERIFY(m_errors.isEmpty());
}

void TestPreview::tooLargeAPageNumberFailsAndStays()
{
    showGenerated(3);
    // SpeedButton5 moves from page 1 to 2. The huge number then raises one error through the
    // application handler, and the viewer stays on page 2.
    m_preview->SpeedButton5()->click();
    m_preview->NumEdit1()->setValue(1e10);
    QTest::keyClick(m_preview->NumEdit1(), Qt::Key_Return);
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_preview->ppViewer1()->absolutePageNo(), 2);
}

void TestPreview::zoomItems_data()
{
    // item is the combo index, setting the expected ZoomSetting as an int, and percent the
    // expected zoomPercentage; -1 means the percentage is not checked.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("percent");
    const int width = int(PageViewer::ZoomSetting::PageWidth);
    const int whole = int(PageViewer::ZoomSetting::WholePage);
    const int pct = int(PageViewer::ZoomSetting::Percentage);
    QTest::newRow("Largura da Página") << 0 << width << -1;
    QTest::newRow("Página Inteira") << 1 << whole << -1;
    // Items 2 and 7 both give 100 percent.
    QTest::newRow("Tamanho Normal") << 2 << pct << 100;
    QTest::newRow("10%") << 3 << pct << 10;
    QTest::newRow("25%") << 4 << pct << 25;
    QTest::newRow("50%") << 5 << pct << 50;
    QTest::newRow("75%") << 6 << pct << 75;
    QTest::newRow("100%") << 7 << pct << 100;
    QTest::newRow("150%") << 8 << pct << 150;
}

void TestPreview::zoomItems()
{
    QFETCH(int, item);
    QFETCH(int, setting);
    QFETCH(int, percent);
    showGenerated(2);
    QComboBox *zoom = m_preview->AdrockComboBox1();
    // Nine items, one for each data row.
    QCOMPARE(zoom->count(), 9);
    zoom->setFocus();
    zoom->setCurrentIndex(item == 0 ? 1 : 0); // start elsewhere so the change runs
    zoom->setCurrentIndex(item);
    QCOMPARE(int(m_preview->ppViewer1()->zoomSetting()), setting);
    if (percent > 0)
        QCOMPARE(m_preview->ppViewer1()->zoomPercentage(), percent);
    // Choosing a zoom hands focus back to the page field; the polling check allows for that
    // happening after the change has been processed.
    QTRY_VERIFY(m_preview->NumEdit1()->hasFocus());
}

void TestPreview::keys_data()
{
    // Each row starts on page at a scroll position and expects expectedPage plus a scroll value
    // worked out in keys().
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("position"); // top, middle, bottom
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<QString>("expected"); // top, bottom, +10, -10, +1, -1, same
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Page Down at the bottom: next page, at its top") << 2 << "bottom" << int(Qt::Key_PageDown) << none << 3 << "top";
    QTest::newRow("Page Up at the top: prior page, at its bottom") << 3 << "top" << int(Qt::Key_PageUp) << none << 2 << "bottom";
    QTest::newRow("Page Down inside the page scrolls") << 2 << "top" << int(Qt::Key_PageDown) << none << 2 << "+10";
    QTest::newRow("Page Up inside the page scrolls") << 2 << "middle" << int(Qt::Key_PageUp) << none << 2 << "-10";
    // showGenerated lays out five pages, so Ctrl+End lands on 5.
    QTest::newRow("Ctrl+End: last page") << 2 << "top" << int(Qt::Key_End) << ctrl << 5 << "same";
    QTest::newRow("End alone scrolls to the bottom") << 2 << "top" << int(Qt::Key_End) << none << 2 << "bottom";
    QTest::newRow("Ctrl+Shift+End only scrolls") << 2 << "top" << int(Qt::Key_End) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2 << "bottom";
    QTest::newRow("Ctrl+Home: first page") << 3 << "middle" << int(Qt::Key_Home) << ctrl << 1 << "same";
    QTest::newRow("Home alone scrolls to the top") << 3 << "middle" << int(Qt::Key_Home) << none << 3 << "top";
    QTest::newRow("Down one increment") << 2 << "top" << int(Qt::Key_Down) << none << 2 << "+1";
    QTest::newRow("Up one increment") << 2 << "middle" << int(Qt::Key_Up) << none << 2 << "-1";
}

void TestPreview::keys()
{
    QFETCH(int, page);
    QFETCH(QString, position);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expectedPage);
    QFETCH(QString, expected);
    showGenerated(5);
    PageViewer *v = m_preview->ppViewer1();
    QScrollBar *bar = v->verticalScrollBar();
    v->gotoPage(page);
    // Without room for more than two single steps, top, middle and bottom could coincide and the
    // ±1 rows would prove nothing.
    QVERIFY(bar->maximum() > 2 * bar->singleStep()); // at page width the page is taller than the view
    // middle is maximum / 2 with integer division.
    const int start = position == "top" ? 0 : position == "bottom" ? bar->maximum() : bar->maximum() / 2;
    bar->setValue(start);
    // The key is sent to the page field, not the viewer; the expectations show it reaching the
    // viewer from there.
    QTest::keyClick(m_preview->NumEdit1(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(v->absolutePageNo(), expectedPage);
    const int step = bar->singleStep();
    // With maximum 1200 and singleStep 20, +10 from the top expects 200 and -10 from the middle
    // (600) expects 400. The min and max keep the expectation inside 0 to maximum.
    const int want = expected == "top" ? 0
                     : expected == "bottom" ? bar->maximum()
                     : expected == "+10" ? std::min(bar->maximum(), start + 10 * step)
                     : expected == "-10" ? std::max(0, start - 10 * step)
                     : expected == "+1" ? start + step
                     : expected == "-1" ? start - step
                     : bar->value();
    // For same the scroll bar is compared with itself, so only the page number is checked.
    QCOMPARE(bar->value(), want);
}

void TestPreview::menuShortcuts()
{
    showGenerated(2);
    // The context menu carries six actions. Ctrl+Z moves focus to the zoom box and Ctrl+G back to
    // the page field. Ctrl+P and the B_Imprime button each run the print action once, and Escape
    // hides the preview.
    QCOMPARE(m_preview->PopupMenu1()->actions().size(), 6);
    QTest::keyClick(m_preview->NumEdit1(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(m_preview->AdrockComboBox1()->hasFocus());
    QTest::keyClick(m_preview->AdrockComboBox1(), Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(m_preview->NumEdit1()->hasFocus());
    QTest::keyClick(m_preview->NumEdit1(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_printed, 1);
    m_preview->B_Imprime()->click();
    QCOMPARE(m_printed, 2);
    QTest::keyClick(m_preview->NumEdit1(), Qt::Key_Escape);
    QTRY_VERIFY(!m_preview->isVisible());
}

void TestPreview::executeIsModalAndHandsTheReportBack()
{
    m_report = std::make_unique<LongReport>(3);
    TF_Preview preview;
    bool checked = false;
    // Execute blocks in its own modal loop. The checks therefore run inside the ModalCloser
    // callback while the dialog is up, and Escape ends the loop.
    ModalCloser closer;
    closer.expect([&](QWidget *m) {
        checked = m == &preview && preview.isModal() && (preview.windowState() & Qt::WindowMaximized)
                  && preview.windowTitle() == QString("Visualização");
        QTest::keyClick(preview.NumEdit1(), Qt::Key_Escape);
    });
    preview.Execute(m_report->report.get());
    QVERIFY(checked);
    // After Execute returns, the viewer no longer holds the report and the group header's
    // beforePrint hook is unset again.
    QVERIFY(preview.ppViewer1()->report() == nullptr);
    QVERIFY(!m_report->report->design().groups[0]->header.beforePrint); // the design as it was
}

void TestPreview::outlineListsTheGroupsWithTheirPages()
{
    showGenerated(6); // 150 rows in groups of 50; a group's heading fits below the 25 rows of a page
    const auto &outline = m_preview->outline();
    // Group 0 heads page 1. Group 1 starts after row 50, so its heading prints below rows 26 to 50
    // on page 2; group 2's heading prints below rows 76 to 100 on page 4.
    QCOMPARE(int(outline.size()), 3);
    QCOMPARE(outline[0].label, QString("Grupo 0"));
    QCOMPARE(outline[1].page, 2);
    QCOMPARE(outline[2].page, 4);
    // Each label must appear among the texts of the page it names; pages() counts from 0, outline
    // pages from 1.
    for (const auto &entry : outline)
        QVERIFY(m_preview->ppViewer1()->pages().page(entry.page - 1).texts().contains(entry.label));
    QTreeWidget *tree = m_preview->TV_Estrutura();
    QCOMPARE(tree->topLevelItemCount(), 3);
    // Sets the current item and emits itemClicked directly, as a mouse click would, then expects
    // the viewer and page field on the item's page.
    tree->setCurrentItem(tree->topLevelItem(2));
    emit tree->itemClicked(tree->topLevelItem(2), 0);
    QCOMPARE(m_preview->ppViewer1()->absolutePageNo(), 4);
    QCOMPARE(m_preview->NumEdit1()->Value(), 4.0);
}

void TestPreview::searchFindsTextOnLaterPages()
{
    showGenerated(6);
    // The search ignores case, since "linha" finds "Linha", and returns the page of the hit while
    // moving the viewer there.
    QCOMPARE(m_preview->LocalizaTexto("linha 80"), 4); // rows 76 to 100 are on page 4
    QCOMPARE(m_preview->ppViewer1()->absolutePageNo(), 4);
    QCOMPARE(m_preview->LocalizaTexto("Grupo 0"), 1); // wraps round to the start
    // No match returns 0 and, per the next check, leaves the viewer on the page of the previous
    // hit.
    QCOMPARE(m_preview->LocalizaTexto("nada disso"), 0);
    QCOMPARE(m_preview->ppViewer1()->absolutePageNo(), 1);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
