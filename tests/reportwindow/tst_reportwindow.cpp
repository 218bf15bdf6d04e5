/*
 * Drives the report window under test (Janela) with real keyboard and mouse input against a
 * planted database, checking its defaults, layout, searches, field validation, check-box interplay
 * and the printed and previewed run. Before each test, init plants the fixture for the current
 * engine row, builds an Application with both search dialogs registered, routes exceptions into
 * m_errors and selects company 1. cleanup destroys the window, the application and then the
 * fixture. Tests open a fresh window with openWindow and reach its controls by object name through
 * c<T>. The run tests compare the page count that pdfinfo reads from the window's PDF with a
 * reference run made directly from MovimentacaoRun and the designs.
 */
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "LookupDriver.h"
#include "ModalCloser.h"
#include "MovimentacaoDesigns.h"
#include "MovimentacaoReports.h"
#include "PlantEngines.h"
#include "QueryPipeline.h"
#include "Report.h"
#include "U_Preview.h"
#include "WindowFixture.h"
#include "lookup/NumEdit.h"
#include "module/U_NORVA.h"
#include "module/entry/ModuleInstances.h"
#include "platform/db/Query.h"
#include "platform/report/PageViewer.h"
#include "platform/ui/Application.h"
#include "report/MovimentacaoRun.h"
#include "report/U_RMovimentacaoProdutosRastreabilidade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using norva::db::Query;
using norva::ui::Application;
using Janela = TF_RMovimentacaoProdutosRastreabilidade;

namespace {

// Pages of a PDF file as pdfinfo counts them (0 when it cannot be read).
int pdfPages(const QString &file)
{
    // Runs pdfinfo on the file and waits up to 30 seconds for it to finish before reading its
    // standard output.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    // Scans the output line by line; mid(6) skips the six characters of "Pages:", so "Pages:
    // 3" gives 3. A missing tool or unreadable file gives no such line and falls through to 0.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// Returns the text of every page as pdftotext extracts it, so tests can look for headings and
// values. Returns an empty string if the tool produces no output.
QString pdfText(const QString &file)
{
    QProcess p;
    // "-layout" keeps the page's column arrangement, and "-" as the output name sends the text to
    // standard output, which is read after the wait.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Holds one window, one application and one fixture per test function. All three are rebuilt in
// init and openWindow and dropped in cleanup.
class TestReportWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlantEngineFixture> m_fx;
    // Owns the search dialog instances that the window's searches open.
    std::unique_ptr<Application> m_app;
    // Texts of the exceptions that the application's handler caught during the current test. Tests
    // expect it to be empty, or inspect the messages it holds.
    QStringList m_errors;
    // The window under test. It is null until openWindow runs, and each call to openWindow
    // replaces the previous window.
    std::unique_ptr<Janela> m_w;
    // Temporary directory for the PDFs that runs write. It lives as long as the test object,
    // across all test functions.
    QTemporaryDir m_tmp;

    // Finds a control of type T by object name among the window's descendants. A missing name
    // calls qFatal, which aborts the whole test run rather than failing one test. m_w must already
    // be open.
    template <class T>
    T *c(const char *name) const
    {
        T *w = m_w->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    TNumEdit *num(const char *name) const { return c<TNumEdit>(name); }
    QString label(const char *name) const { return c<QLabel>(name)->text(); }

    // Runs a PL/SQL block on the "Data_Base" connection that sets the session's company. A window
    // opened afterwards selects that company by default, as freshWindowShowsTheDefaults checks
    // with company 2.
    void setCompany(int code)
    {
        Query q(QStringLiteral("Data_Base"));
        q.setSqlText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:E); END;"));
        q.paramByName(QStringLiteral("E")).setAsInteger(code);
        q.execSql();
    }

    // A fresh window, shown as the entry point shows it.
    void openWindow(const QDate &today = QDate())
    {
        // Assigning to m_w destroys any window the test opened earlier.
        m_w = TF_Print_Form5::create<Janela>();
        // An invalid date, the default, leaves the window on its own clock. Otherwise a fixed date
        // is injected so that the default date fields are predictable.
        if (today.isValid())
            m_w->setDataAtual([today] { return today; });
        m_w->show();
        // Waits until the window is exposed. Activation is requested and waited for, but the
        // result of that wait is not checked.
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        m_w->activateWindow();
        (void)QTest::qWaitForWindowActive(m_w.get());
    }

    // Types a code into a field with real keys and leaves it with Tab.
    void typeCode(TNumEdit *field, const QString &text)
    {
        // Focus must really arrive before keys are sent, hence the QTRY wait.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Selecting all and pressing Delete clears whatever code the field held, so the typed text
        // replaces it instead of being appended.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        // Tab leaves the field, which is when the window looks up the code and fills or clears the
        // label next to it.
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // Points both designs at the same PDF, so whichever design the run picks writes to the file
    // the test reads.
    void printBoth(const QString &pdf)
    {
        m_w->ppReport1().printSettings().outputFileName = pdf;
        m_w->ppReport2().printSettings().outputFileName = pdf;
    }

    // The same run made straight through the query and the designs, as the reference.
    int referencePages(const MovimentacaoParametros &p, const QString &heading)
    {
        Query q(QStringLiteral("Data_Base"));
        // Uses a new Query on the same connection and the same design text that
        // freshWindowShowsTheDefaults finds in vSqlRelatorio.
        const auto outcome = MovimentacaoRun::execute(q, MovimentacaoRun::designText(), p);
        if (outcome.status != MovimentacaoRun::Status::Opened)
            return -1;
        // The designs receive an image source that yields an empty QImage.
        norva::designs::MovimentacaoReports reports([] { return QImage(); });
        norva::report::QueryPipeline rows(q);
        // Both designs read from the single pipeline over q. Each design gets the manifest heading
        // in manifest mode and the period heading otherwise, as the window sets them.
        for (auto *r : {&reports.ppReport1(), &reports.ppReport2()}) {
            if (p.modoRomaneio)
                norva::designs::setManifestHeading(r->design(), heading);
            else
                norva::designs::setPeriodHeading(r->design(), heading);
            r->setPipeline(&rows);
        }
        // Only the first (standard) design receives the family-break setting.
        norva::designs::setFamilyBreak(reports.ppReport1().design(), p.quebraFamilia);
        // visualizarRomaneio selects the second design, matching the window's "cxRomaneio" box.
        auto &report = p.visualizarRomaneio ? reports.ppReport2() : reports.ppReport1();
        report.setDeviceType(QStringLiteral("PDFFile"));
        const QString file = m_tmp.filePath(QStringLiteral("reference.pdf"));
        report.setFileName(file);
        return report.print();
    }

private slots:
    // Adds global data rows, so every test function below runs once for each engine row.
    void initTestCase_data() { PlantEngines::addRows(); }

    void init()
    {
        // PLANT_ENGINE_INIT sets up m_fx for the current engine row, which is then planted with
        // the window fixture data. A failed plant fails the test here.
        PLANT_ENGINE_INIT(m_fx);
        QVERIFY(m_fx->exec(windowfixture::plant()));
        // Clears the errors so that each test sees only the exceptions raised during its own run.
        m_errors.clear();
        m_app = std::make_unique<Application>();
        // Registers the two search dialogs as application instances. The window's searches open
        // these instances, and the search tests wait for them.
        m_app->createInstance(F_PesquisaGlobal5, std::make_unique<TF_PesquisaGlobal5>());
        m_app->createInstance(F_PesquisaGlobal5Report, std::make_unique<TF_PesquisaGlobal5Report>());
        // Exceptions are collected as text instead of being shown, so tests can assert on them
        // without a dialog blocking.
        m_app->setExceptionHandler(
            [this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
        // Company 1 is the session company for every test unless the test changes it.
        setCompany(1);
    }

    void cleanup()
    {
        // Destroys objects in the reverse order of creation: the window first, then the
        // application whose dialogs it uses, and the fixture last.
        m_w.reset();
        m_app.reset();
        m_fx.reset();
    }

    // ------------------------------------------------------------------ defaults and layout

    void freshWindowShowsTheDefaults_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("firstDay");
        // firstDay is one month before today, clamped to the last day of a shorter month. For
        // example, 31 March 2026 gives 28 February, 31 March 2024 gives 29 February, and 1 January
        // 2026 goes back to 1 December 2025.
        QTest::newRow("mid-month") << QDate(2026, 3, 15) << QDate(2026, 2, 15);
        QTest::newRow("31 March gives the end of February") << QDate(2026, 3, 31) << QDate(2026, 2, 28);
        QTest::newRow("31 March of a leap year") << QDate(2024, 3, 31) << QDate(2024, 2, 29);
        QTest::newRow("1 January goes back a year") << QDate(2026, 1, 1) << QDate(2025, 12, 1);
    }
    void freshWindowShowsTheDefaults()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, firstDay);
        // The company is set before the window opens because the window takes its default company
        // from the session.
        setCompany(2);
        openWindow(today);
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Movimentação de Produtos por Rastreabilidade"));
        // The window is expected to have a fixed size of 565 by 449.
        QCOMPARE(m_w->size(), QSize(565, 449));

        auto *combo = c<QComboBox>("DBLookupComboBox1");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // "(" sorts before "<": the registered companies first, "<Todas>" last.
        QCOMPARE(items, (QStringList{"( 01) Frigorífico Um", "( 02) Frigorífico Dois", "<Todas>"}));
        // The lookup key, the visible text and the company query's current row must all agree on
        // the session company, 2.
        QCOMPARE(m_w->DBLookupComboBox1KeyValue().toInt(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("( 02) Frigorífico Dois"));
        QCOMPARE(m_w->Q_Empresa().fieldByName("CODIGO_EMPRESA").asInteger(), 2);

        QCOMPARE(c<QDateEdit>("cxDateEdit3")->date(), firstDay);
        // The last date and the base date both default to today.
        QCOMPARE(c<QDateEdit>("cxDateEdit1")->date(), today);
        QCOMPARE(c<QDateEdit>("cxDateEdit2")->date(), today);
        for (const char *d : {"cxDateEdit3", "cxDateEdit1", "cxDateEdit2"})
            QVERIFY(c<QDateEdit>(d)->isEnabled());

        QVERIFY(c<QCheckBox>("ckbIncluirFamilia")->isChecked());
        for (const char *b : {"ckbIncluirRastreabilidade", "cxRomaneio", "ckbIncluirCamara", "ckbMixProduto",
                              "chkRomaneio"})
            QVERIFY2(!c<QCheckBox>(b)->isChecked(), b);
        for (const char *f : {"NumEdit1", "NumEdit2", "edtMixProduto", "edtRomaneio", "edtDestino", "neditCamara"})
            QCOMPARE(num(f)->Value(), 0.0);
        QCOMPARE(label("Label7"), QStringLiteral("< Todas >"));
        QCOMPARE(label("txtCamaraTodas"), QStringLiteral("< Todas >"));
        for (const char *l : {"Label8", "txtMixProduto", "txtRomaneio", "txtDestino"})
            QCOMPARE(label(l), QStringLiteral("< Todos >"));
        // The mix, manifest and chamber fields and their buttons stay disabled until their check
        // boxes are ticked.
        for (const char *off : {"edtMixProduto", "btnMixProduto", "edtRomaneio", "btnRomaneio", "neditCamara",
                                "btnCamara"})
            QVERIFY2(!m_w->findChild<QWidget *>(off)->isEnabled(), off);
        // The family, product and destination fields and their search buttons start enabled.
        for (const char *on : {"NumEdit1", "SpeedButton1", "NumEdit2", "SpeedButton2", "edtDestino", "btnDestino"})
            QVERIFY2(m_w->findChild<QWidget *>(on)->isEnabled(), on);
        QCOMPARE(c<QCheckBox>("chkRomaneio")->text(), QStringLiteral("       Romaneio"));
        // The export and send buttons are hidden in this window.
        QVERIFY(!m_w->B_Exportar()->isVisible());
        QVERIFY(!m_w->B_Envia()->isVisible());
        // The window's SQL text must equal the design text that referencePages runs, otherwise the
        // page counts would not be comparable.
        QCOMPARE(m_w->vSqlRelatorio, MovimentacaoRun::designText());
        QVERIFY(m_errors.isEmpty());
    }

    void controlsSitWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        // The chamber rows below add offsets of 52,30 and 171,35 to the group box origin, because
        // those controls sit inside the box.
        QTest::addColumn<QRect>("geometry"); // left, top, width, height in the window
        QTest::newRow("company") << "DBLookupComboBox1" << QRect(143, 76, 339, 21);
        QTest::newRow("first date") << "cxDateEdit3" << QRect(143, 100, 114, 21);
        QTest::newRow("last date") << "cxDateEdit1" << QRect(260, 100, 113, 21);
        QTest::newRow("base date") << "cxDateEdit2" << QRect(143, 124, 113, 21);
        QTest::newRow("family") << "NumEdit1" << QRect(143, 148, 87, 21);
        QTest::newRow("family search") << "SpeedButton1" << QRect(234, 148, 21, 21);
        QTest::newRow("family label") << "Label7" << QRect(259, 152, 261, 13);
        QTest::newRow("product") << "NumEdit2" << QRect(143, 172, 87, 21);
        QTest::newRow("mix") << "edtMixProduto" << QRect(143, 196, 87, 21);
        QTest::newRow("manifest") << "edtRomaneio" << QRect(143, 220, 87, 21);
        QTest::newRow("destination search") << "btnDestino" << QRect(234, 244, 21, 21);
        QTest::newRow("family break") << "ckbIncluirFamilia" << QRect(146, 271, 250, 21);
        QTest::newRow("manifest design") << "cxRomaneio" << QRect(146, 315, 200, 21);
        QTest::newRow("chamber box") << "gboxIncluiQuebra" << QRect(142, 343, 337, 72);
        QTest::newRow("chamber inside the box") << "neditCamara" << QRect(142 + 52, 343 + 30, 87, 21);
        QTest::newRow("chamber label") << "txtCamaraTodas" << QRect(142 + 171, 343 + 35, 138, 13);
    }
    void controlsSitWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        openWindow();
        auto *w = m_w->findChild<QWidget *>(name);
        QVERIFY(w);
        // Maps the control's origin to window coordinates, so controls nested in group boxes are
        // compared in the same frame as the others.
        QCOMPARE(QRect(w->mapTo(m_w.get(), QPoint(0, 0)), w->size()), geometry);
    }

    void tabFollowsTheLayoutOrderSkippingDisabledFields()
    {
        openWindow();
        num("NumEdit1")->setFocus();
        QTRY_VERIFY(num("NumEdit1")->hasFocus());
        QStringList visited;
        // Each Tab is sent to whichever widget has focus at that moment, and the new focus owner's
        // name is recorded.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // The mix and manifest fields are disabled; the search buttons take no focus.
        QCOMPARE(visited, (QStringList{"NumEdit2", "ckbMixProduto", "chkRomaneio", "edtDestino", "ckbIncluirFamilia",
                                       "ckbIncluirRastreabilidade"}));
    }

    // ------------------------------------------------------------------ searches

    void searchFillsTheFieldAndItsLabel_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("byF3");
        QTest::addColumn<QString>("enable");   // check box to tick first
        QTest::addColumn<QString>("word");     // typed into the search panel; empty: Enter in the grid
        QTest::addColumn<QString>("operador"); // the dialog's default operator
        QTest::addColumn<QString>("sqlPart");  // in the text the dialog ran
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("labelText");

        // For the family and chamber rows, the expected SQL piece is this shared tag text rather
        // than a clause.
        const QString tag = "/*PRG#8480*/";
        // Each search is exercised twice: once through its button and once with F3 in the field.
        for (bool f3 : {false, true}) {
            const QString how = f3 ? " by F3" : " by its button";
            QTest::newRow(qPrintable("family" + how)) << "NumEdit1" << "SpeedButton1" << f3 << "" << "SUINOS"
                                                      << "Contendo" << tag << 20.0 << "Label7" << "SUINOS";
            // The product row expects the family condition to be present even with no family
            // chosen.
            QTest::newRow(qPrintable("product" + how)) << "NumEdit2" << "SpeedButton2" << f3 << "" << "LOMBO"
                                                       << "Contendo" << "DECODE(0, 0, f.codigo_familia, 0)" << 300.0
                                                       << "Label8" << "LOMBO";
            QTest::newRow(qPrintable("mix" + how)) << "edtMixProduto" << "btnMixProduto" << f3 << "ckbMixProduto"
                                                   << "MIX" << "Iniciado" << "ORDER BY pm.id_produto_mix" << 1.0
                                                   << "txtMixProduto" << "MIX A";
            // Company 1 chosen: only its manifest is listed, newest first.
            QTest::newRow(qPrintable("manifest" + how))
                << "edtRomaneio" << "btnRomaneio" << f3 << "chkRomaneio" << "" << "Iniciado"
                << "WHERE r.codigo_empresa = '1' ORDER BY r.data DESC" << 900.0 << "txtRomaneio" << " - ABC1234";
            // The destination row searches "BRA" with the "Contendo" operator and expects code 55.
            QTest::newRow(qPrintable("destination" + how)) << "edtDestino" << "btnDestino" << f3 << "" << "BRA"
                                                           << "Contendo" << "norva_fis.pais" << 55.0 << "txtDestino"
                                                           << "BRASIL";
            // The chamber row ticks its check box first, then searches "CINCO" and expects code 5.
            QTest::newRow(qPrintable("chamber" + how)) << "neditCamara" << "btnCamara" << f3 << "ckbIncluirCamara"
                                                       << "CINCO" << "Contendo" << tag << 5.0 << "txtCamaraTodas"
                                                       << "CAMARA CINCO";
        }
    }
    void searchFillsTheFieldAndItsLabel()
    {
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(bool, byF3);
        QFETCH(QString, enable);
        QFETCH(QString, word);
        QFETCH(QString, operador);
        QFETCH(QString, sqlPart);
        QFETCH(double, value);
        QFETCH(QString, labelName);
        QFETCH(QString, labelText);
        // Rows with a check box in "enable" tick it first, because the field stays disabled until
        // then. The click point falls on the box itself.
        openWindow();
        if (!enable.isEmpty())
            QTest::mouseClick(m_w->findChild<QCheckBox *>(enable), Qt::LeftButton, {}, QPoint(5, 8));
        TNumEdit *edit = num(qPrintable(field));
        QVERIFY(edit->isEnabled());

        // The family field uses the report search dialog with grid "cxGrid1". Every other field
        // uses F_PesquisaGlobal5 with grid "DBGrid1".
        const bool reportDialog = field == QLatin1String("NumEdit1");
        QDialog *dialog = reportDialog ? static_cast<QDialog *>(F_PesquisaGlobal5Report)
                                       : static_cast<QDialog *>(F_PesquisaGlobal5);
        QString shownOperator, ranSql;
        QStringList listed;
        // Registered before the search is triggered. While the dialog is up, the handler captures
        // the default operator and the SQL that ran, then picks a row either by pressing Enter in
        // the grid or by typing the word.
        whenShown(dialog, [&] {
            shownOperator = dialog->findChild<QComboBox *>("ComboBox2")->currentText();
            ranSql = reportDialog ? F_PesquisaGlobal5Report->Query()->sqlText() : F_PesquisaGlobal5->Query()->sqlText();
            if (word.isEmpty()) {
                auto *grid = dialog->findChild<QAbstractItemView *>(reportDialog ? "cxGrid1" : "DBGrid1");
                // The grid's first column is recorded before Enter picks the current row. The
                // manifest row expects only "900", the company 1 manifest.
                listed = columnTexts(grid, 0);
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_Return);
            } else {
                typeAndSearch(dialog->findChild<QLineEdit *>("Word_Search"), word);
            }
        });
        if (byF3) {
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            QTest::keyClick(edit, Qt::Key_F3);
        } else {
            QTest::mouseClick(m_w->findChild<QToolButton *>(button), Qt::LeftButton);
        }
        // Errors are checked first, so a failure shows the exception text instead of a misleading
        // value mismatch.
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(shownOperator, operador);
        QVERIFY2(ranSql.contains(sqlPart), qPrintable(ranSql));
        if (word.isEmpty())
            QCOMPARE(listed, QStringList{"900"});
        QCOMPARE(edit->Value(), value);
        // The comparison uses endsWith because some labels put other text before the expected
        // description, as the manifest's " - ABC1234" shows.
        QVERIFY2(label(qPrintable(labelName)).endsWith(labelText), qPrintable(label(qPrintable(labelName))));
    }

    void cancelledSearchLeavesTheFieldAlone()
    {
        openWindow();
        // Typing code 1 first gives a known value and label ("EUA") for the cancelled search to
        // leave untouched.
        typeCode(num("edtDestino"), "1");
        QCOMPARE(label("txtDestino"), QStringLiteral("EUA"));
        // Rejecting the dialog must leave both the code and its label as they were.
        whenShown(F_PesquisaGlobal5, [] { F_PesquisaGlobal5->reject(); });
        QTest::mouseClick(c<QToolButton>("btnDestino"), Qt::LeftButton);
        QCOMPARE(num("edtDestino")->Value(), 1.0);
        QCOMPARE(label("txtDestino"), QStringLiteral("EUA"));
    }

    void productSearchIsLimitedToTheChosenFamily()
    {
        openWindow();
        // Choosing family 10 ("BOVINOS") limits the product search that follows.
        typeCode(num("NumEdit1"), "10");
        QCOMPARE(label("Label7"), QStringLiteral("BOVINOS"));
        QStringList codes;
        whenShown(F_PesquisaGlobal5, [&] {
            codes = columnTexts(F_PesquisaGlobal5->findChild<QAbstractItemView *>("DBGrid1"), 0);
            F_PesquisaGlobal5->reject();
        });
        QTest::mouseClick(c<QToolButton>("SpeedButton2"), Qt::LeftButton);
        // The codes are sorted because only the set of products is asserted, not the grid's order.
        codes.sort();
        QCOMPARE(codes, (QStringList{"100", "200"}));
    }

    // ------------------------------------------------------------------ leaving a field

    void unknownCodes_data()
    {
        QTest::addColumn<QString>("enable");
        QTest::addColumn<int>("company"); // index in the company list
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("labelAfter");
        QTest::newRow("family: code kept, empty label") << "" << 0 << "NumEdit1" << "99" << "Label7" << "" << "99" << "";
        QTest::newRow("product: code kept, empty label") << "" << 0 << "NumEdit2" << "999" << "Label8" << "" << "999" << "";
        QTest::newRow("chamber: code kept, empty label")
            << "ckbIncluirCamara" << 0 << "neditCamara" << "77" << "txtCamaraTodas" << "" << "77" << "";
        QTest::newRow("mix: warning, field emptied")
            << "ckbMixProduto" << 0 << "edtMixProduto" << "9" << "txtMixProduto"
            << "Mix de Produto não encontrado ou não cadastrado no sistema!" << "" << "";
        QTest::newRow("destination: warning, field emptied")
            << "" << 0 << "edtDestino" << "9" << "txtDestino" << "Destino não encontrado ou não cadastrado no sistema!"
            << "" << "";
        QTest::newRow("manifest of another company: warning")
            << "chkRomaneio" << 0 << "edtRomaneio" << "901" << "txtRomaneio"
            << "Romaneio não encontrado ou não cadastrado no sistema!" << "" << "";
        QTest::newRow("manifest of any company under <Todas>")
            << "chkRomaneio" << 2 << "edtRomaneio" << "901" << "txtRomaneio" << "" << "901" << " - XYZ9876";
        QTest::newRow("zero is every destination") << "" << 0 << "edtDestino" << "0" << "txtDestino" << "" << "0"
                                                   << "< Todos >";
    }
    void unknownCodes()
    {
        QFETCH(QString, enable);
        QFETCH(int, company);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, labelName);
        QFETCH(QString, warning);
        QFETCH(QString, textAfter);
        QFETCH(QString, labelAfter);
        openWindow();
        // The company index follows the list order checked in the defaults test, where index 2 is
        // "<Todas>".
        c<QComboBox>("DBLookupComboBox1")->setCurrentIndex(company);
        if (!enable.isEmpty())
            m_w->findChild<QCheckBox *>(enable)->setChecked(true);
        QString shown;
        // The message answerer must be in place before typing, because the warning appears when
        // Tab leaves the field. Its text is captured into shown.
        if (!warning.isEmpty())
            answerNextMessage(m_w.get(), &shown);
        typeCode(num(qPrintable(field)), typed);
        if (!warning.isEmpty())
            QTRY_VERIFY(shown.contains(warning));
        // No modal widget may remain open after the warning has been answered.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(num(qPrintable(field))->text(), textAfter);
        if (labelAfter.isEmpty())
            QCOMPARE(label(qPrintable(labelName)), QString());
        else
            QVERIFY2(label(qPrintable(labelName)).endsWith(labelAfter), qPrintable(label(qPrintable(labelName))));
        QVERIFY(m_errors.isEmpty());
    }

    // ------------------------------------------------------------------ check boxes

    void chamberControlsFollowTheChamberBreakOnly()
    {
        openWindow();
        auto *camara = c<QCheckBox>("ckbIncluirCamara");
        // Ticking the chamber box enables the chamber field and its button.
        QTest::mouseClick(camara, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(num("neditCamara")->isEnabled());
        QVERIFY(c<QToolButton>("btnCamara")->isEnabled());
        typeCode(num("neditCamara"), "5");
        QCOMPARE(label("txtCamaraTodas"), QStringLiteral("CAMARA CINCO"));

        // "Visualizar Romaneio" chooses the design only: the chamber keeps its state.
        QTest::mouseClick(c<QCheckBox>("cxRomaneio"), Qt::LeftButton, {}, QPoint(5, 8));
        QTest::mouseClick(c<QCheckBox>("cxRomaneio"), Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(num("neditCamara")->isEnabled());
        QCOMPARE(num("neditCamara")->Value(), 5.0);

        // Unticking the chamber box disables the field, resets the code to 0 and restores the "<
        // Todas >" label.
        QTest::mouseClick(camara, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!num("neditCamara")->isEnabled());
        QVERIFY(!c<QToolButton>("btnCamara")->isEnabled());
        QCOMPARE(num("neditCamara")->Value(), 0.0);
        QCOMPARE(label("txtCamaraTodas"), QStringLiteral("< Todas >"));

        // The other two boxes share the handler and change nothing while the chamber is off.
        QTest::mouseClick(c<QCheckBox>("ckbIncluirFamilia"), Qt::LeftButton, {}, QPoint(5, 8));
        QTest::mouseClick(c<QCheckBox>("ckbIncluirRastreabilidade"), Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!num("neditCamara")->isEnabled());
        QCOMPARE(label("txtCamaraTodas"), QStringLiteral("< Todas >"));
    }

    void mixBoxEnablesAndResetsTheMix()
    {
        openWindow();
        auto *mix = c<QCheckBox>("ckbMixProduto");
        // Captures the field's base colour while it is disabled. Enabling the field must change
        // that colour, and unticking must restore it.
        const QColor buttonFace = num("edtMixProduto")->palette().color(QPalette::Base);
        QTest::mouseClick(mix, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(num("edtMixProduto")->isEnabled());
        QVERIFY(c<QToolButton>("btnMixProduto")->isEnabled());
        QVERIFY(num("edtMixProduto")->palette().color(QPalette::Base) != buttonFace);
        typeCode(num("edtMixProduto"), "1");
        QCOMPARE(label("txtMixProduto"), QStringLiteral("MIX A"));
        QTest::mouseClick(mix, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!num("edtMixProduto")->isEnabled());
        QVERIFY(!c<QToolButton>("btnMixProduto")->isEnabled());
        QCOMPARE(num("edtMixProduto")->Value(), 0.0);
        QCOMPARE(label("txtMixProduto"), QStringLiteral("< Todos >"));
        QCOMPARE(num("edtMixProduto")->palette().color(QPalette::Base), buttonFace);
    }

    void manifestBoxSwitchesBetweenDatesAndManifest()
    {
        openWindow();
        auto *romaneio = c<QCheckBox>("chkRomaneio");
        // Manifest mode enables the manifest field and button and disables all three date fields.
        QTest::mouseClick(romaneio, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(num("edtRomaneio")->isEnabled());
        QVERIFY(c<QToolButton>("btnRomaneio")->isEnabled());
        for (const char *d : {"cxDateEdit3", "cxDateEdit1", "cxDateEdit2"})
            QVERIFY(!c<QDateEdit>(d)->isEnabled());
        typeCode(num("edtRomaneio"), "900");
        const QString description = label("txtRomaneio");
        QVERIFY(description.endsWith(QLatin1String(" - ABC1234")));
        // Unticking returns to date mode. The manifest number and description are kept, but the
        // field is disabled.
        QTest::mouseClick(romaneio, Qt::LeftButton, {}, QPoint(5, 8));
        // Back in date mode the number and its description stay.
        QVERIFY(!num("edtRomaneio")->isEnabled());
        QCOMPARE(num("edtRomaneio")->Value(), 900.0);
        QCOMPARE(label("txtRomaneio"), description);
        for (const char *d : {"cxDateEdit3", "cxDateEdit1", "cxDateEdit2"})
            QVERIFY(c<QDateEdit>(d)->isEnabled());
    }

    // ------------------------------------------------------------------ the run

    void manifestModeWithoutManifestWarnsAndShowsNothing()
    {
        openWindow();
        Query ins(QStringLiteral("Data_Base"));
        // Plants a row with key 1 in CLAUSULA_IN before the run. The count below expects the
        // window to have removed it even though the run stops.
        ins.setSqlText(QStringLiteral("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 42)"));
        ins.execSql();
        QTest::mouseClick(c<QCheckBox>("chkRomaneio"), Qt::LeftButton, {}, QPoint(5, 8));
        QString shown;
        // The answerer is set before the click, because the warning appears during the run.
        answerNextMessage(m_w.get(), &shown);
        QTest::mouseClick(m_w->B_Visualiza(), Qt::LeftButton);
        QTRY_COMPARE(shown.trimmed(), QStringLiteral("Informe um Romaneio!"));
        // After the warning, no preview may exist, the report query must not be open and
        // BotaoClicado must be false.
        QVERIFY(!F_Preview);
        QVERIFY(!m_w->Q_Relatorio().isActive());
        Query left(QStringLiteral("Data_Base"));
        left.setSqlText(QStringLiteral("SELECT COUNT(*) N FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1"));
        left.open();
        QCOMPARE(left.fieldByName("N").asInteger(), qint64(0));
        QVERIFY(!m_w->BotaoClicado());
    }

    void runProducesThePagesOfItsDesign_data()
    {
        QTest::addColumn<bool>("manifestMode");
        QTest::addColumn<bool>("manifestDesign");
        QTest::addColumn<QStringList>("texts"); // in the printed pages
        QTest::addColumn<int>("minPages");
        QTest::newRow("date mode, standard design")
            << false << false << QStringList{"Data Produção:", "01/03/2026 a 31/03/2026", "Data Base:", "Número"} << 2;
        QTest::newRow("date mode, manifest design")
            << false << true << QStringList{"Data Produção:", "01/03/2026 a 31/03/2026", "Rastreabilidade:"} << 2;
        QTest::newRow("manifest mode, standard design") << true << false << QStringList{"Romaneio:", "ABC1234"} << 1;
        QTest::newRow("manifest mode, manifest design")
            << true << true << QStringList{"Romaneio:", "ABC1234", "Rastreabilidade:"} << 1;
    }
    void runProducesThePagesOfItsDesign()
    {
        QFETCH(bool, manifestMode);
        QFETCH(bool, manifestDesign);
        QFETCH(QStringList, texts);
        QFETCH(int, minPages);
        // The base date defaults to kFim and the first date is set to kInicio. The date-mode rows
        // then look for the literal period text "01/03/2026 a 31/03/2026" in the pages.
        openWindow(windowfixture::kFim);
        c<QDateEdit>("cxDateEdit3")->setDate(windowfixture::kInicio);
        if (manifestMode) {
            QTest::mouseClick(c<QCheckBox>("chkRomaneio"), Qt::LeftButton, {}, QPoint(5, 8));
            typeCode(num("edtRomaneio"), "900");
        }
        if (manifestDesign)
            QTest::mouseClick(c<QCheckBox>("cxRomaneio"), Qt::LeftButton, {}, QPoint(5, 8));

        // These parameters mirror the window's settings, including company 1 from init, so the
        // reference run should print the same pages.
        MovimentacaoParametros p;
        p.modoRomaneio = manifestMode;
        p.codigoEmpresa = 1;
        p.dataInicial = windowfixture::kInicio;
        p.dataFinal = windowfixture::kFim;
        p.dataBase = windowfixture::kFim;
        p.romaneio = manifestMode ? 900 : 0;
        p.visualizarRomaneio = manifestDesign;
        const int expected = referencePages(p, manifestMode ? label("txtRomaneio") : "01/03/2026 a 31/03/2026");
        // Guards against a trivial comparison: the reference must reach at least the row's minimum
        // page count (two in date mode, one in manifest mode).
        QVERIFY(expected >= minPages);

        // Printed ("&Imprime": the printer device, here a PDF file).
        const QString pdf = m_tmp.filePath(QStringLiteral("window.pdf"));
        // Removes any PDF left by an earlier data row, so a failed print cannot pass on a stale
        // file.
        QFile::remove(pdf);
        printBoth(pdf);
        QTest::mouseClick(m_w->B_Imprime(), Qt::LeftButton);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(pdfPages(pdf), expected);
        const QString text = pdfText(pdf);
        for (const QString &t : texts)
            QVERIFY2(text.contains(t), qPrintable(t));
        if (manifestMode)
            QVERIFY(!text.contains(QLatin1String("Data Base:")));

        // Previewed ("&Visualiza"): the same pages in the preview window.
        int previewPages = -1;
        ModalCloser closer;
        // Other modal widgets are ignored. For the preview, the handler waits until the viewer
        // reports the expected page count, records it and closes the preview.
        closer.expect([&](QWidget *modal) {
            auto *preview = qobject_cast<TF_Preview *>(modal);
            if (!preview)
                return;
            QTRY_VERIFY(preview->ppViewer1()->pageCount() == expected);
            previewPages = preview->ppViewer1()->pageCount();
            preview->close();
        });
        QTest::mouseClick(m_w->B_Visualiza(), Qt::LeftButton);
        // Waits until the closer has handled the preview before comparing the recorded count.
        QTRY_VERIFY(!closer.pending());
        QCOMPARE(previewPages, expected);
        // BotaoClicado must be false once the run has finished.
        QVERIFY(!m_w->BotaoClicado());
    }

    void chamberOutsideTheTableStopsTheRunWithAMessage()
    {
        openWindow();
        // The chamber box is ticked directly and then code 77 is typed. That code is not in the
        // chamber table, so the field keeps it with an empty label.
        m_w->findChild<QCheckBox *>("ckbIncluirCamara")->setChecked(true);
        typeCode(num("neditCamara"), "77");
        QTest::mouseClick(m_w->B_Imprime(), Qt::LeftButton);
        // The run must raise exactly one exception, caught by the handler set in init, and its
        // text must name the code 77.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().contains(QLatin1String("77")));
        QVERIFY(!m_w->BotaoClicado());
    }
};

// Builds the application and runs every test function, once per global data row. The moc include
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
