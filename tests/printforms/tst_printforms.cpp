/*
 * Tests the report-parameter base TF_Print_Form5 and the export window TF_RelatorioExportar. It
 * covers the guard around the view and print buttons, keyboard and toolbar behaviour, language
 * switching, the two spreadsheet exports, overwrite questions, PDF export, and the export window's
 * path and format rules. init opens a fresh in-memory SQLite table of three rows under the
 * connection "host" and wraps it as the Database "Data_Base", which openQuery's Query finds by
 * that name; cleanup tears these down in reverse. A ModalCloser armed before each call answers the
 * modal boxes, and XlsxReader reads the written workbooks back.
 */
#include "C_Print_Form5.h"
#include "ModalCloser.h"
#include "SqlTestHelpers.h"
#include "U_RelatorioExportar.h"
#include "XlsxReader.h"
#include "lookup/NumEdit.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

using norva::db::Database;
using norva::db::Query;

namespace {

// A report-parameter window as the report window uses the base: one code field, and its
// handlers log what they see.
class ReportWindow : public TF_Print_Form5
{
public:
    // Adds a numeric code field and a second line edit to the client area, so that Enter and
    // focus-exit behaviour can be observed.
    ReportWindow()
    {
        field = new TNumEdit(ClientArea());
        field->setObjectName("NumEdit1");
        field->setGeometry(10, 10, 80, 21);
        second = new QLineEdit(ClientArea());
        second->setObjectName("Edit2");
        second->setGeometry(10, 40, 80, 21);
        // Logs exit when the field is left, so a test can see that leaving it happened before the
        // handler ran.
        QObject::connect(field, &TNumEdit::exited, this, [this] { log << "exit"; });
        // As the report window binds it: both buttons run the one handler.
        setImprimeOnClick([this](QObject *sender) { B_VisualizaClick(sender); });
    }

    // Runs the base handler first, then logs the sender's object name and BotaoClicado() as seen
    // during the run, then calls the optional test hook. The log entry is written before onRun, so
    // a throwing hook still leaves one entry.
    void B_VisualizaClick(QObject *sender) override
    {
        TF_Print_Form5::B_VisualizaClick(sender);
        log << QStringLiteral("handler:%1:%2").arg(sender->objectName()).arg(BotaoClicado());
        if (onRun)
            onRun();
    }

    TNumEdit *field;
    QLineEdit *second;
    QStringList log;
    std::function<void()> onRun;
};

// Records the spreadsheet openings instead of starting programs.
class OpeningWindow : public TF_Print_Form5
{
public:
    // Each flag is the result the matching opener returns; tried records every call in order with
    // the file it was given.
    bool excelWorks = false;
    bool officeWorks = false;
    QStringList tried;

protected:
    bool AbrePlanilhaExcel(const QString &f) override
    {
        tried << "excel:" + f;
        return excelWorks;
    }
    bool AbrePlanilhaOpenOffice(const QString &f) override
    {
        tried << "office:" + f;
        return officeWorks;
    }
};

QString messageText(QWidget *modal)
{
    // Returns empty text when the modal widget is not a message box, such as the export window or
    // a file dialog.
    auto *box = qobject_cast<QMessageBox *>(modal);
    return box ? box->text() : QString();
}

// Presses the button of a message box by its text.
void press(QWidget *modal, const QString &text)
{
    // QVERIFY and QFAIL return from press only, marking the test failed. Texts are matched
    // exactly, mnemonic ampersand included, as in "&Não".
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    QFAIL(qPrintable("no button " + text));
}

// Builds a one-band report of three rows, linha 0 to linha 2. The pipeline is filled here and the
// report keeps a pointer to it, so the caller's rows must outlive the report.
std::unique_ptr<norva::report::Report> smallReport(norva::report::TablePipeline &rows)
{
    auto design = std::make_unique<norva::report::ReportDesign>("Teste");
    design->detail = norva::report::Band("Detail", 6);
    norva::report::Element e;
    e.kind = norva::report::ElementKind::DBText;
    e.name = "Texto";
    e.field = "NOME";
    e.width = 80;
    e.height = 5;
    design->detail.add(e);
    rows.setFields({"NOME"});
    for (int i = 0; i < 3; ++i)
        rows.addRow(std::vector<QVariant>{QStringLiteral("linha %1").arg(i)});
    auto report = std::make_unique<norva::report::Report>(std::move(design));
    report->setPipeline(&rows);
    return report;
}

} // namespace

class TestPrintForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // click guard
    void guardCommitsTheFocusedFieldFirst();
    void guardRefusesASecondClickSilently();
    void guardIsReleasedWhenTheHandlerFails();
    void enterMovesToTheNextField();
    void toolBarReadsVisualizaImprimeSair();

    // language
    void languageSwitchRetitlesTheWindow();
    void descendantCaptionSurvivesTheSwitch();

    // exportar_excel2
    void excel2WritesCellsByFieldType();
    void excel2OnAnEmptyQueryWritesTheHeaderOnly();
    void excel2AddsAnEmptySheetPerExport();
    void excel2NeverAsksAndReplacesTheFile();
    void excel2FailureShowsItsMessageAndKeepsTheOldFile();
    void excel2OffersToOpenTheFile_data();
    void excel2OffersToOpenTheFile();

    // exportar_excel
    void excelWritesCellsByText();
    void excelColumnWidthsOnlyGrow();
    void excelLimitsTheColumns_data();
    void excelLimitsTheColumns();
    void excelOnAnEmptyQueryWritesNoHeader();

    // overwrite questions and PDF
    void answeringNoLeavesTheOldFile_data();
    void answeringNoLeavesTheOldFile();
    void pdfExportPrintsToTheFile();

    // export window
    void exportWindowEmptyPath();
    void exportWindowFormats_data();
    void exportWindowFormats();
    void exportWindowSaveDialogAddsXlsx();
    void exportarRelatorioOwnsTheServiceInstance();

private:
    Query &openQuery(const QString &sql);

    QTemporaryDir m_dir;
    std::unique_ptr<norva::ui::Application> m_app;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Query> m_query;
    QStringList m_errors;
};

void TestPrintForms::initTestCase()
{
    // With pt_BR as the default locale, exportar_excel reads "12,5" style numbers and the
    // Portuguese captions apply.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_app = std::make_unique<norva::ui::Application>();
    m_app->setExceptionHandler([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void TestPrintForms::init()
{
    m_errors.clear();
    // A fresh in-memory database for each test, so every test sees the same three rows; cleanup
    // removes the connection name again.
    QSqlDatabase host = QSqlDatabase::addDatabase("QSQLITE", "host");
    host.setDatabaseName(":memory:");
    QVERIFY(host.open());
    // Row 7 fills every column. Row 8 has null PESO and DATA, a LOTE with letters and a DIA that
    // is no date. Row 9 has null NOME, LOTE and DIA. LOTE 00123 checks leading zeros.
    QVERIFY(execAll(host, {
        "CREATE TABLE T (CODIGO INTEGER, NOME TEXT, PESO REAL, DATA TEXT, LOTE TEXT, DIA TEXT)",
        "INSERT INTO T VALUES (7, 'Picanha', 12.5, '2026-03-05 00:00:00', '00123', '05/03/2026')",
        "INSERT INTO T VALUES (8, 'Alcatra bovina resfriada', NULL, NULL, 'A-1', 'x')",
        "INSERT INTO T VALUES (9, NULL, 3.25, '2026-03-06 10:30:00', NULL, NULL)",
    }));
    m_db = std::make_unique<Database>();
    m_db->setDatabaseName("Data_Base");
    // The Database named Data_Base wraps the host connection, and Query("Data_Base") in openQuery
    // reaches it through that name.
    m_db->adopt("host");
}

void TestPrintForms::cleanup()
{
    // The Query goes before the Database, and both go before the connection is removed, so no live
    // object still uses the connection.
    m_query.reset();
    m_db.reset();
    QSqlDatabase::removeDatabase("host");
}

// Each call replaces m_query and destroys the previous Query. A reference returned earlier must
// not be used after the next call; the current one lives until cleanup.
Query &TestPrintForms::openQuery(const QString &sql)
{
    m_query = std::make_unique<Query>("Data_Base");
    m_query->setSqlText(sql);
    m_query->open();
    return *m_query;
}

// ---------------------------------------------------------------- guard

void TestPrintForms::guardCommitsTheFocusedFieldFirst()
{
    // Clicking while the field has focus finishes the field first (its exit is logged) and only
    // then runs the handler, which sees BotaoClicado() as 1; afterwards the flag is clear.
    auto w = TF_Print_Form5::create<ReportWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->field->setFocus();
    QTRY_VERIFY(w->field->hasFocus());
    w->B_Visualiza()->click();
    QCOMPARE(w->log, QStringList({"exit", "handler:B_Visualiza:1"}));
    QVERIFY(!w->BotaoClicado());
}

void TestPrintForms::guardRefusesASecondClickSilently()
{
    auto w = TF_Print_Form5::create<ReportWindow>();
    int runs = 0;
    // The hook clicks both buttons again only on the first run. Those clicks are dropped, so runs
    // stays 1 until the handler has returned.
    w->onRun = [&] {
        // A click that comes in through the message processing of a running report.
        if (++runs == 1) {
            w->B_Visualiza()->click();
            w->B_Imprime()->click();
        }
    };
    // setImprimeOnClick routes B_Imprime to B_VisualizaClick with B_Imprime as the sender.
    w->B_Imprime()->click();
    QCOMPARE(runs, 1);
    QCOMPARE(w->log, QStringList({"handler:B_Imprime:1"})); // the sender is the button pressed
    QVERIFY(m_errors.isEmpty()); // refused without a message
    // Once the first run has finished the guard is free, and this click runs the handler a second
    // time.
    w->B_Visualiza()->click();
    QCOMPARE(runs, 2);
}

void TestPrintForms::guardIsReleasedWhenTheHandlerFails()
{
    auto w = TF_Print_Form5::create<ReportWindow>();
    bool fail = true;
    // An exception from the hook leaves the handler and the application handler records its
    // message. The guard must still be released so the next click runs.
    w->onRun = [&] {
        if (fail)
            throw std::runtime_error("falhou");
    };
    w->B_Visualiza()->click();
    QCOMPARE(m_errors, QStringList({"falhou"}));
    QVERIFY(!w->BotaoClicado());
    fail = false;
    w->B_Visualiza()->click();
    // Two log entries: the first run logged before throwing, and the second run completed.
    QCOMPARE(w->log.size(), 2);
}

void TestPrintForms::enterMovesToTheNextField()
{
    auto w = TF_Print_Form5::create<ReportWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->field->setFocus();
    QTRY_VERIFY(w->field->hasFocus());
    // Return in the field moves focus to the next field instead of acting as a default button.
    QTest::keyClick(w->field, Qt::Key_Return);
    QTRY_VERIFY(w->second->hasFocus());
    QVERIFY(w->isVisible()); // Enter does not close the window
}

void TestPrintForms::toolBarReadsVisualizaImprimeSair()
{
    auto w = TF_Print_Form5::create<ReportWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Shows the default Portuguese title and fixed size, with the export and send buttons hidden
    // and view, print, exit in that order from left to right; exit hides the window.
    QCOMPARE(w->windowTitle(), QString("Relatorio"));
    QCOMPARE(w->size(), QSize(481, 199));
    QVERIFY(!w->B_Exportar()->isVisible());
    QVERIFY(!w->B_Envia()->isVisible());
    QVERIFY(w->B_Visualiza()->x() < w->B_Imprime()->x());
    QVERIFY(w->B_Imprime()->x() < w->B_Sair()->x());
    QCOMPARE(w->B_Sair()->toolTip(), QString("Fechar a janela"));
    w->B_Sair()->click();
    QVERIFY(!w->isVisible());
}

// ---------------------------------------------------------------- language

void TestPrintForms::languageSwitchRetitlesTheWindow()
{
    // A local dispatcher drives language changes for the windows created here, loading catalogues
    // by the given prefix.
    norva::i18n::LanguageDispatcher dispatcher;
    dispatcher.setCataloguePrefixes({"norva"});
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    auto other = TF_Print_Form5::create<TF_Print_Form5>();

    // The compiled catalogues must be in the resources, or none of the translated texts below
    // could appear.
    QVERIFY(QFile::exists(":/i18n/norva_en.qm"));
    QVERIFY(QFile::exists(":/i18n/norva_es.qm"));
    // By the expectations below, language 3 is English, 2 Spanish and 1 back to the Portuguese
    // texts. Each switch retitles both windows created here.
    dispatcher.setActiveLanguage(3);
    QTRY_COMPARE(w->windowTitle(), QString("Report"));
    QCOMPARE(other->windowTitle(), QString("Report")); // every linked window at once
    QCOMPARE(w->B_Visualiza()->text(), QString("&View"));
    QCOMPARE(w->B_Imprime()->text(), QString("&Print"));
    QCOMPARE(w->B_Sair()->text(), QString("E&xit"));
    QCOMPARE(w->B_Sair()->toolTip(), QString("Close the window"));
    QCOMPARE(w->B_Exportar()->text(), QString("E&xportar")); // never translated
    // The static captions and button texts follow the active language as well.
    QCOMPARE(TF_Print_Form5::standardCaption(norva::ui::MessageType::Warning), QString("Warning"));

    dispatcher.setActiveLanguage(2);
    QTRY_COMPARE(w->windowTitle(), QString("Reporte"));
    QCOMPARE(w->B_Visualiza()->text(), QString("&Ver"));
    QCOMPARE(w->B_Visualiza()->toolTip(), QString("Vea el informe en video"));
    QCOMPARE(TF_Print_Form5::standardCaption(norva::ui::MessageType::Warning), QString("Advertencia"));
    QCOMPARE(TF_Print_Form5::standardButtonText(QMessageBox::Yes), QString("&Sí"));
    QCOMPARE(TF_Print_Form5::standardButtonText(QMessageBox::Ignore), QString("&Pasar por alto"));

    dispatcher.setActiveLanguage(1);
    QTRY_COMPARE(w->windowTitle(), QString("Relatorio"));
    QCOMPARE(w->B_Visualiza()->text(), QString("&Visualiza"));
    QCOMPARE(w->B_Sair()->toolTip(), QString("Fechar a janela"));
    QCOMPARE(TF_Print_Form5::standardCaption(norva::ui::MessageType::Warning), QString("Warning"));
}

void TestPrintForms::descendantCaptionSurvivesTheSwitch()
{
    norva::i18n::LanguageDispatcher dispatcher;
    dispatcher.setCataloguePrefixes({"norva"});
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    // A caption set after construction is not the base's fixed title. Switching languages leaves
    // it alone while the buttons are still translated.
    w->setWindowTitle("Movimentação de Produtos por Rastreabilidade");
    dispatcher.setActiveLanguage(3);
    QTRY_COMPARE(w->B_Visualiza()->text(), QString("&View"));
    QCOMPARE(w->windowTitle(), QString("Movimentação de Produtos por Rastreabilidade"));
    dispatcher.setActiveLanguage(1);
    QTRY_COMPARE(w->B_Visualiza()->text(), QString("&Visualiza"));
}

// ---------------------------------------------------------------- exportar_excel2

void TestPrintForms::excel2WritesCellsByFieldType()
{
    // Rows come in CODIGO order, so codes 7, 8 and 9 land on sheet rows 2 to 4 under the header
    // row.
    Query &q = openQuery("SELECT CODIGO, NOME, PESO, DATA, LOTE FROM T ORDER BY CODIGO");
    auto w = TF_Print_Form5::create<OpeningWindow>();
    const QString file = m_dir.filePath("excel2.xlsx");
    ModalCloser closer;
    QString question, caption;
    // Answering Não to the closing question means no opener is tried.
    closer.expect([&](QWidget *m) {
        question = messageText(m);
        caption = m->windowTitle();
        press(m, "&Não");
    });
    w->exportar_excel2(q, file);
    QCOMPARE(question, QString("Exportação concluída! \nDeseja visualizar a planilha?"));
    QCOMPARE(caption, QString(".:: Processo Concluído ::."));
    QVERIFY(w->tried.isEmpty());

    XlsxReader x(file);
    // The data sheet is named Relatório and an empty Sheet2 follows it.
    QCOMPARE(x.sheetNames(), QStringList({"Relatório", "Sheet2"}));
    const XlsxSheetData s = x.sheet(0);
    QCOMPARE(s.rowCount(), 4);
    // header in row 0 (the sheet's first row)
    const QStringList header{"CODIGO", "NOME", "PESO", "DATA", "LOTE"};
    for (int c = 0; c < header.size(); ++c) {
        // QChar('A' + c) gives the column letters A to E for c = 0 to 4.
        const XlsxCell cell = s.cells.value(QString(QChar('A' + c)) + "1");
        QCOMPARE(cell.kind, XlsxCell::Text);
        QCOMPARE(cell.text, header[c]);
    }
    // Cells follow the field types: integer and real columns become numbers, the DATA column a
    // date and LOTE text.
    QCOMPARE(s.cells["A2"].kind, XlsxCell::Number);
    QCOMPARE(s.cells["A2"].number, 7.0);
    QCOMPARE(s.cells["B2"].text, QString("Picanha"));
    QCOMPARE(s.cells["C2"].kind, XlsxCell::Number);
    QCOMPARE(s.cells["C2"].number, 12.5);
    QCOMPARE(s.cells["D2"].kind, XlsxCell::Date);
    QCOMPARE(s.cells["D2"].number, 46086.0); // 05/03/2026
    QCOMPARE(s.cells["E2"].kind, XlsxCell::Text); // text keeps its leading zeros
    QCOMPARE(s.cells["E2"].text, QString("00123"));
    // a null number and a null date are written as 0
    QCOMPARE(s.cells["C3"].kind, XlsxCell::Number);
    QCOMPARE(s.cells["C3"].number, 0.0);
    QCOMPARE(s.cells["D3"].kind, XlsxCell::Date);
    QCOMPARE(s.cells["D3"].number, 0.0);
    QVERIFY(!s.cells.contains("B4")); // a null text stays blank
    QCOMPARE(s.cells["D4"].kind, XlsxCell::Date);
    // Row 9's date is the day after row 7's, with a time of 10:30 that adds 10.5 / 24 of a day to
    // the serial.
    QVERIFY(qAbs(s.cells["D4"].number - (46087.0 + 10.5 / 24)) < 1e-9);
    // exportar_excel2 writes no col elements, so no widths are read back.
    QVERIFY(s.widths.isEmpty()); // no widths set
    QVERIFY(x.sheet(1).cells.isEmpty());
}

void TestPrintForms::excel2OnAnEmptyQueryWritesTheHeaderOnly()
{
    // An empty result still writes the header row: one text cell per column and nothing else.
    Query &q = openQuery("SELECT CODIGO, DATA FROM T WHERE 1 = 0");
    auto w = TF_Print_Form5::create<OpeningWindow>();
    const QString file = m_dir.filePath("empty2.xlsx");
    ModalCloser closer;
    closer.expect([](QWidget *m) { press(m, "&Não"); });
    w->exportar_excel2(q, file);
    const XlsxSheetData s = XlsxReader(file).sheet(0);
    QCOMPARE(s.cells.size(), 2);
    QCOMPARE(s.cells["A1"].text, QString("CODIGO"));
    QCOMPARE(s.cells["B1"].text, QString("DATA"));
}

void TestPrintForms::excel2AddsAnEmptySheetPerExport()
{
    auto w = TF_Print_Form5::create<OpeningWindow>();
    const QString file = m_dir.filePath("twice.xlsx");
    ModalCloser closer;
    closer.expect([](QWidget *m) { press(m, "&Não"); });
    // The first openQuery result is used and finished before the second call destroys it.
    w->exportar_excel2(openQuery("SELECT CODIGO FROM T"), file);
    // Waits until the first closing question has been answered before arming the closer for the
    // second export.
    QTRY_VERIFY(!closer.pending());
    closer.expect([](QWidget *m) { press(m, "&Não"); });
    w->exportar_excel2(openQuery("SELECT NOME FROM T"), file);
    XlsxReader x(file);
    // Each export writes the data sheet afresh and adds one more empty sheet. Two exports
    // therefore leave three sheets, with the second query's NOME header on the first.
    QCOMPARE(x.sheetNames().size(), 3);
    QCOMPARE(x.sheetNames().first(), QString("Relatório"));
    QCOMPARE(x.sheet(0).cells["A1"].text, QString("NOME")); // the new data
    QVERIFY(x.sheet(1).cells.isEmpty());
    QVERIFY(x.sheet(2).cells.isEmpty());
}

void TestPrintForms::excel2NeverAsksAndReplacesTheFile()
{
    const QString file = m_dir.filePath("replace2.xlsx");
    {
        // A plain-text file stands where the workbook will go, to show it is replaced without an
        // overwrite question.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    auto w = TF_Print_Form5::create<OpeningWindow>();
    QStringList seen;
    ModalCloser closer;
    closer.expect([&](QWidget *m) {
        seen << messageText(m);
        press(m, "&Não");
    });
    w->exportar_excel2(openQuery("SELECT CODIGO FROM T"), file);
    QCOMPARE(seen.size(), 1); // only the closing question
    QCOMPARE(XlsxReader(file).sheet(0).cells["A1"].text, QString("CODIGO"));
    // No hidden file matching .*.part is left in the directory after the write.
    QCOMPARE(QDir(m_dir.path()).entryList({".*.part"}, QDir::Hidden | QDir::Files), QStringList());
}

void TestPrintForms::excel2FailureShowsItsMessageAndKeepsTheOldFile()
{
    auto w = TF_Print_Form5::create<OpeningWindow>();
    QString seen;
    ModalCloser closer;
    closer.expect([&](QWidget *m) {
        seen = messageText(m);
        press(m, "OK");
    });
    // The folder does not exist, so writing fails. The failure ends in the message box shown and
    // reaches no exception handler.
    w->exportar_excel2(openQuery("SELECT CODIGO FROM T"), m_dir.filePath("missing-folder/out.xlsx"));
    QCOMPARE(seen, QString("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
                           "OpenOffice."));
    QVERIFY(m_errors.isEmpty()); // the failure goes no further
    QVERIFY(!QFile::exists(m_dir.filePath("missing-folder/out.xlsx")));
}

void TestPrintForms::excel2OffersToOpenTheFile_data()
{
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("office");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("warned");
    // tried lists the openers in call order. The office suite is tried only after the spreadsheet
    // application fails, and the warning appears only when both fail.
    QTest::newRow("spreadsheet application") << true << false << QStringList{"excel"} << false;
    QTest::newRow("office suite next") << false << true << QStringList{"excel", "office"} << false;
    QTest::newRow("neither: the warning box") << false << false << QStringList{"excel", "office"} << true;
}

void TestPrintForms::excel2OffersToOpenTheFile()
{
    QFETCH(bool, excel);
    QFETCH(bool, office);
    QFETCH(QStringList, tried);
    QFETCH(bool, warned);
    auto w = TF_Print_Form5::create<OpeningWindow>();
    w->excelWorks = excel;
    w->officeWorks = office;
    const QString file = m_dir.filePath("open.xlsx");
    QString warning, caption;
    ModalCloser closer;
    // The first box is the closing question, answered Sim so the openers run; the warning, when
    // expected, is the second box.
    closer.expect([](QWidget *m) { press(m, "&Sim"); });
    if (warned) {
        closer.expect([&](QWidget *m) {
            warning = messageText(m);
            caption = m->windowTitle();
            press(m, "OK");
        });
    }
    w->exportar_excel2(openQuery("SELECT CODIGO FROM T"), file);
    QStringList expected;
    // Each expected opener call carries the exported file's path, e.g. excel:<dir>/open.xlsx.
    for (const QString &t : tried)
        expected << t + ":" + file;
    QCOMPARE(w->tried, expected);
    QCOMPARE(warning.isEmpty(), !warned);
    if (warned) {
        QCOMPARE(warning, QString("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                  "Verifique se algum destes softwares estão instalado!"));
        QCOMPARE(caption, QString(".:: Advertência ::."));
    }
}

// ---------------------------------------------------------------- exportar_excel

void TestPrintForms::excelWritesCellsByText()
{
    // exportar_excel types each cell from the text of its value instead of the field type; the
    // last argument 0 exports every column.
    Query &q = openQuery("SELECT CODIGO, NOME, PESO, DATA, LOTE, DIA FROM T ORDER BY CODIGO");
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    const QString file = m_dir.filePath("excel.xlsx");
    QString info;
    ModalCloser closer;
    closer.expect([&](QWidget *m) {
        info = messageText(m);
        press(m, "OK");
    });
    w->exportar_excel(q, file, 0);
    QCOMPARE(info, QString("Relatório exportado com sucesso"));
    const XlsxSheetData s = XlsxReader(file).sheet(0);
    QCOMPARE(s.cells["A1"].text, QString("CODIGO"));
    QCOMPARE(s.cells["C2"].kind, XlsxCell::Number);
    QCOMPARE(s.cells["C2"].number, 12.5); // "12,5" under pt_BR
    QCOMPARE(s.cells["D2"].kind, XlsxCell::Date);
    QCOMPARE(s.cells["D2"].number, 46086.0);
    // digits only: a number, the leading zeros are lost
    QCOMPARE(s.cells["E2"].kind, XlsxCell::Number);
    QCOMPARE(s.cells["E2"].number, 123.0);
    // a text holding a valid date becomes a date
    QCOMPARE(s.cells["F2"].kind, XlsxCell::Date);
    QCOMPARE(s.cells["F2"].number, 46086.0);
    // The text x in DIA is no date and stays text.
    QCOMPARE(s.cells["F3"].kind, XlsxCell::Text);
    QCOMPARE(s.cells["E3"].text, QString("A-1"));
    // Unlike exportar_excel2, which writes 0 for a null number.
    QVERIFY(!s.cells.contains("C3")); // a null stays blank
}

void TestPrintForms::excelColumnWidthsOnlyGrow()
{
    Query &q = openQuery("SELECT CODIGO, NOME FROM T ORDER BY CODIGO");
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    const QString file = m_dir.filePath("widths.xlsx");
    ModalCloser closer;
    closer.expect([](QWidget *m) { press(m, "OK"); });
    w->exportar_excel(q, file, 0);
    const XlsxSheetData s = XlsxReader(file).sheet(0);
    // The file stores a width with the column's padding added (under one character).
    auto near = [&](int column, double expected) {
        const double stored = s.widths.value(column, -1);
        return stored >= expected && stored < expected + 1;
    };
    // CODIGO: "CODIGO" is 6 long (< 8.43) and the values are short: the default width stays.
    QVERIFY2(!s.widths.contains(0), qPrintable(QString::number(s.widths.value(0))));
    // NOME: "Picanha" (7) keeps the default; "Alcatra bovina resfriada" (24) grows it to 34; the
    // null of the third row does not narrow it.
    QVERIFY2(near(1, 34), qPrintable(QString::number(s.widths.value(1))));
}

void TestPrintForms::excelLimitsTheColumns_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("written");
    QTest::newRow("two") << 2 << 2;
    // 0 means all six columns, and a limit above the column count is clipped to six.
    QTest::newRow("zero: all") << 0 << 6;
    QTest::newRow("more than there are") << 9 << 6;
}

void TestPrintForms::excelLimitsTheColumns()
{
    QFETCH(int, columns);
    QFETCH(int, written);
    Query &q = openQuery("SELECT CODIGO, NOME, PESO, DATA, LOTE, DIA FROM T");
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    const QString file = m_dir.filePath(QStringLiteral("columns%1.xlsx").arg(columns));
    ModalCloser closer;
    closer.expect([](QWidget *m) { press(m, "OK"); });
    w->exportar_excel(q, file, columns);
    const XlsxSheetData s = XlsxReader(file).sheet(0);
    int headers = 0;
    // Header cells are the two-character references ending in 1, A1 to F1; references such as A11
    // have three characters and are not counted.
    for (auto it = s.cells.begin(); it != s.cells.end(); ++it)
        headers += it.key().endsWith(QLatin1String("1")) && it.key().size() == 2;
    QCOMPARE(headers, written);
}

void TestPrintForms::excelOnAnEmptyQueryWritesNoHeader()
{
    // Unlike exportar_excel2, an empty result writes no header: one sheet with no cells.
    Query &q = openQuery("SELECT CODIGO FROM T WHERE 1 = 0");
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    const QString file = m_dir.filePath("empty.xlsx");
    ModalCloser closer;
    closer.expect([](QWidget *m) { press(m, "OK"); });
    w->exportar_excel(q, file, 0);
    XlsxReader x(file);
    QCOMPARE(x.sheetNames().size(), 1);
    QVERIFY(x.sheet(0).cells.isEmpty());
}

// ---------------------------------------------------------------- overwrite and PDF

void TestPrintForms::answeringNoLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("exportar_excel") << false;
    QTest::newRow("exportar_pdf") << true;
}

void TestPrintForms::answeringNoLeavesTheOldFile()
{
    QFETCH(bool, pdf);
    // Both exports ask before replacing an existing file, and the data row picks which export
    // runs.
    const QString file = m_dir.filePath(pdf ? "old.pdf" : "old.xlsx");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    norva::report::TablePipeline rows;
    auto report = smallReport(rows);
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    QStringList seen;
    ModalCloser closer;
    closer.expect([&](QWidget *m) {
        seen << messageText(m);
        press(m, "&Não");
    });
    if (pdf)
        w->exportar_pdf(*report, file);
    else
        w->exportar_excel(openQuery("SELECT CODIGO FROM T"), file, 0);
    // Only the overwrite question appears, and the old bytes are untouched.
    QCOMPARE(seen, QStringList({"O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"}));
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents"));
    // The short wait gives any further message box time to appear; closer.handled() staying at 1
    // shows that no success message followed the Não.
    QTest::qWait(50);
    QCOMPARE(closer.handled(), 1); // no success message

    // Second round: Sim to the overwrite question, then OK to the success message.
    closer.expect([](QWidget *m) { press(m, "&Sim"); });
    closer.expect([](QWidget *m) { press(m, "OK"); });
    // The spreadsheet branch reuses *m_query from the first round, still alive because openQuery
    // has not been called again.
    if (pdf)
        w->exportar_pdf(*report, file);
    else
        w->exportar_excel(*m_query, file, 0);
    QFile replaced(file);
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    // The first four bytes tell the new PDF or workbook apart from the old plain text.
    QCOMPARE(replaced.read(4), pdf ? QByteArray("%PDF") : QByteArray("PK\x03\x04"));
}

void TestPrintForms::pdfExportPrintsToTheFile()
{
    norva::report::TablePipeline rows;
    auto report = smallReport(rows);
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    const QString file = m_dir.filePath("report.pdf");
    QString info;
    ModalCloser closer;
    closer.expect([&](QWidget *m) {
        info = messageText(m);
        press(m, "OK");
    });
    w->exportar_pdf(*report, file);
    QCOMPARE(info, QString("Relatório exportado com sucesso"));
    // The export leaves the report set to the PDF file device, with the chosen file name.
    QCOMPARE(report->deviceType(), QString("PDFFile"));
    QCOMPARE(report->fileName(), file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(4), QByteArray("%PDF"));
}

// ---------------------------------------------------------------- export window

void TestPrintForms::exportWindowEmptyPath()
{
    // The export window opens on its first format with a Salvar button, and detail and print
    // hidden. Once it is created, the global F_Print_Form5 is set and stays hidden.
    auto w = TF_Single_Form5::create<TF_RelatorioExportar>();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(w->windowTitle(), QString("Exportar"));
    QCOMPARE(w->cxComboFormaExportar()->currentText(), QString("Excel"));
    QCOMPARE(w->B_Localiza()->text(), QString("&Salvar"));
    QVERIFY(!w->b_detalhe()->isVisible());
    QVERIFY(!w->b_imprime()->isVisible());
    QVERIFY(F_Print_Form5 != nullptr);
    QVERIFY(!F_Print_Form5->isVisible());
    QString seen;
    ModalCloser closer;
    closer.expect([&](QWidget *m) {
        seen = messageText(m);
        press(m, "OK");
    });
    // Salvar with an empty path shows a message and puts focus back on the path field.
    w->B_Localiza()->click();
    QCOMPARE(seen, QString("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    QTRY_COMPARE(w->focusWidget(), w->caminho());
}

void TestPrintForms::exportWindowFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // written is the one file name expected in the directory afterwards.
    QTest::newRow("Excel: the path as typed") << "Excel" << "plain" << "plain";
    QTest::newRow("PDF: the path plus .pdf") << "PDF" << "report" << "report.pdf";
    // typed text that names no item exports as PDF
    QTest::newRow("unknown format") << "Word" << "other" << "other.pdf";
}

void TestPrintForms::exportWindowFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    norva::report::TablePipeline rows;
    auto report = smallReport(rows);
    auto w = TF_Single_Form5::create<TF_RelatorioExportar>();
    // Q_Registro keeps the address of m_query, which stays alive until cleanup.
    w->Q_Registro = &openQuery("SELECT CODIGO, NOME FROM T");
    w->ppRelatorio = report.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // setEditText puts the text in the combo's edit field even when it names no item.
    w->cxComboFormaExportar()->setEditText(format);
    w->caminho()->setText(dir.filePath(typed));
    ModalCloser closer;
    // The spreadsheet export's closing question has two buttons and gets Não; the PDF success
    // message has one and gets OK.
    closer.expect([](QWidget *m) {
        // the Excel export's closing question, or the PDF export's success message
        press(m, qobject_cast<QMessageBox *>(m)->buttons().size() == 2 ? "&Não" : "OK");
    });
    w->B_Localiza()->click();
    QVERIFY(m_errors.isEmpty());
    // Exactly one file is written, named as the data row says.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({written}));
    QFile f(dir.filePath(written));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(4), written.endsWith(".pdf") ? QByteArray("%PDF") : QByteArray("PK\x03\x04"));
    QVERIFY(w->isVisible()); // stays open for another export
}

void TestPrintForms::exportWindowSaveDialogAddsXlsx()
{
    QTemporaryDir dir;
    norva::report::TablePipeline rows;
    auto report = smallReport(rows);
    auto w = TF_Single_Form5::create<TF_RelatorioExportar>();
    w->ppRelatorio = report.get();
    // The Qt widget dialog runs in-process instead of the native one, so its file-name edit can be
    // found by object name.
    w->SaveDialog1()->setOption(QFileDialog::DontUseNativeDialog, true);
    w->SaveDialog1()->setDirectory(dir.path());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ModalCloser closer;
    closer.expect([](QWidget *m) {
        auto *dialog = qobject_cast<QFileDialog *>(m);
        QVERIFY(dialog);
        // as the user would: a name without extension, then Enter
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        // fileNameEdit is the object name of the line edit inside QFileDialog's own widget dialog.
        name->setText("chosen");
        QTest::keyClick(name, Qt::Key_Return);
    });
    w->b_arquivo()->click();
    // The dialog's result gains .xlsx when the typed name has no extension.
    QCOMPARE(w->caminho()->text(), dir.filePath("chosen.xlsx"));

    // Index 1 is the PDF format, which appends .pdf to the path as it stands, giving
    // chosen.xlsx.pdf.
    w->cxComboFormaExportar()->setCurrentIndex(1);
    closer.expect([](QWidget *m) { press(m, "OK"); });
    w->B_Localiza()->click();
    QVERIFY(QFile::exists(dir.filePath("chosen.xlsx.pdf")));
}

void TestPrintForms::exportarRelatorioOwnsTheServiceInstance()
{
    norva::report::TablePipeline rows;
    auto report = smallReport(rows);
    Query &q = openQuery("SELECT CODIGO FROM T");
    auto w = TF_Print_Form5::create<TF_Print_Form5>();
    bool sawWindow = false;
    ModalCloser closer;
    // exportar_relatorio opens the export window modally through the global F_RelatorioExportar,
    // with an F_Print_Form5 instance separate from w. The callback checks that the query, report
    // and column count 4 were handed over, then closes the window with B_Sair.
    closer.expect([&](QWidget *m) {
        auto *window = qobject_cast<TF_RelatorioExportar *>(m);
        QVERIFY(window);
        sawWindow = window == F_RelatorioExportar && window->Q_Registro == &q && window->ppRelatorio == report.get()
                    && window->NumeroTotalColunas == 4 && F_Print_Form5 != nullptr && F_Print_Form5 != w.get();
        window->B_Sair()->click();
    });
    w->exportar_relatorio(&q, report.get(), 4);
    QVERIFY(sawWindow);
    QVERIFY(F_RelatorioExportar == nullptr); // released when it closed
    // The global F_Print_Form5 is cleared as well once the window has closed.
    QVERIFY(F_Print_Form5 == nullptr);
}

QTEST_MAIN(TestPrintForms)
#include "tst_printforms.moc"
