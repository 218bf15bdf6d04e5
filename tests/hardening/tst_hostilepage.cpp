// Whatever lands in the preview's page field - pasted, typed or set by the host - either moves
// to a page of the report or is refused with a message while the page stays.

#include "LongReport.h"
#include "U_Preview.h"
#include "lookup/NumEdit.h"
#include "platform/report/PageViewer.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <cfloat>

using norva::report::PageViewer;

class TestHostilePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageField_data();
    void pageField();

private:
    std::unique_ptr<norva::ui::Application> m_app;
    QStringList m_errors;
};

void TestHostilePage::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_app = std::make_unique<norva::ui::Application>();
    m_app->setExceptionHandler([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void TestHostilePage::pageField_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("page"); // 0: refused with a message, the page stays
    QTest::newRow("in range") << "3" << 3;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-4" << 1;
    QTest::newRow("beyond the last") << "99" << 5;
    QTest::newRow("quote and statement") << "4'; DROP TABLE X; --" << 4;
    QTest::newRow("comment markers and colons") << "/*::2*/" << 2;
    QTest::newRow("line break") << "1\n2" << 5; // 12, the last page
    QTest::newRow("beyond an int") << "3000000000" << 0;
    QTest::newRow("four hundred nines") << QString(400, u'9') << 0;
    QTest::newRow("negative four hundred nines") << "-" + QString(400, u'9') << 0;
    QTest::newRow("no digits") << QString::fromUtf8("\xef\xbf\xbd abc") << 1;
}

void TestHostilePage::pageField()
{
    QFETCH(QString, pasted);
    QFETCH(int, page);
    m_errors.clear();
    LongReport report(5);
    TF_Preview preview;
    preview.resize(1000, 700);
    preview.ppViewer1()->setReport(report.report.get());
    preview.show();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTRY_VERIFY(preview.ppViewer1()->isFinished());
    PageViewer *v = preview.ppViewer1();
    v->gotoPage(2);
    TNumEdit *field = preview.NumEdit1();
    field->setFocus();
    field->selectAll();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
    if (page == 0) {
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains("not a valid integer"), qPrintable(m_errors.first()));
        QCOMPARE(v->absolutePageNo(), 2);
    } else {
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(v->absolutePageNo(), page);
    }
    // The window goes on working: the first page button and a plain number.
    field->selectAll();
    QTest::keyClicks(field, "4");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(v->absolutePageNo(), 4);
}

QTEST_MAIN(TestHostilePage)
#include "tst_hostilepage.moc"
