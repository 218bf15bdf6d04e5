/*
 * Implements the base for report windows: a fixed-size dialog with preview, print, export, send
 * and close buttons, plus export helpers for descendants. The preview and print buttons call
 * through two function members. At construction these point to the virtual handlers. FormCreate
 * saves them into EventoVisualizaFilho and EventoImprimeFilho, then replaces them with wrappers
 * that clear focus, refuse re-entry through m_botaoClicado and call the saved handler. An
 * application-wide filter feeds keys to FormKeyPress. FormCreate runs once, from runFormCreate or
 * the first programmatic show. Exports write a spreadsheet or a PDF and can open the spreadsheet
 * in a desktop program.
 */
#include "C_Print_Form5.h"

#include "ModuleWindow_p.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/XlsxWriter.h"
#include "ui_C_Print_Form5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QTableView>
#include <QTextEdit>
#include <QUrl>

#include <cstdio>

using norva::ui::Application;
using norva::ui::MessageButton;
using norva::ui::MessageType;

TF_Print_Form5 *F_Print_Form5 = nullptr;

namespace {

// The SQL-wait cursor for the life of a scope, restored also when the scope fails.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Clears a flag when the scope ends, also on failure.
class FlagGuard
{
public:
    // m_botaoClicado is true exactly while the guarded handler runs, and the destructor clears it
    // even when the handler throws.
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::F_Print_Form5>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // The designer caption is kept so that retranslate can tell whether a descendant has changed
    // the title.
    m_baseCaption = windowTitle();

    // What the layout binds by name: the descendant's handlers of these names.
    m_visualizaOnClick = [this](QObject *sender) { B_VisualizaClick(sender); };
    m_imprimeOnClick = [this](QObject *sender) { B_ImprimeClick(sender); };

    // An empty function member makes the click do nothing instead of throwing bad_function_call.
    Application::bind(ui->B_Visualiza, &QToolButton::clicked, this, [this] {
        if (m_visualizaOnClick)
            m_visualizaOnClick(ui->B_Visualiza);
    });
    Application::bind(ui->B_Imprime, &QToolButton::clicked, this, [this] {
        if (m_imprimeOnClick)
            m_imprimeOnClick(ui->B_Imprime);
    });
    Application::bind(ui->B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(ui->B_Sair); });

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TF_Print_Form5::~TF_Print_Form5()
{
    qApp->removeEventFilter(this);
}

void TF_Print_Form5::runFormCreate()
{
    // Once set, later calls from showEvent or from the caller do nothing, so the handler swap in
    // FormCreate happens once.
    if (m_created)
        return;
    m_created = true;
    Application::runHandler(this, [this] { FormCreate(this); });
}

QFrame *TF_Print_Form5::Panel_ToolBar() const { return ui->Panel_ToolBar; }
QWidget *TF_Print_Form5::ToolBar1() const { return ui->ToolBar1; }
QToolButton *TF_Print_Form5::B_Visualiza() const { return ui->B_Visualiza; }
QToolButton *TF_Print_Form5::B_Imprime() const { return ui->B_Imprime; }
QToolButton *TF_Print_Form5::B_Exportar() const { return ui->B_Exportar; }
QToolButton *TF_Print_Form5::B_Envia() const { return ui->B_Envia; }
QToolButton *TF_Print_Form5::B_Sair() const { return ui->B_Sair; }
QWidget *TF_Print_Form5::ClientArea() const { return ui->ClientArea; }

QPrintDialog *TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        // Lets the user choose a page range in the dialog.
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

// ---------------------------------------------------------------- handlers

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    // The dialog is modal, and its result is not checked.
    PrintDialog1()->exec();
}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::FormCreate(QObject *)
{
    // Lets the messages already queued (the window's own set-up) run first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The handlers must be saved before the replacement, or the saved handler would be the wrapper
    // itself and the wrapper would call itself.
    EventoVisualizaFilho = m_visualizaOnClick;
    EventoImprimeFilho = m_imprimeOnClick;
    m_visualizaOnClick = [this](QObject *sender) { ExecutaEventoVisualiza(sender); };
    m_imprimeOnClick = [this](QObject *sender) { ExecutaEventoImprime(sender); };
    // Starts with no handler running.
    m_botaoClicado = false;
}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &key)
{
    // Same Enter handling as TF_Single_Form5::FormKeyPress: a memo keeps the key, a grid moves one
    // column right (5 columns: 4 wraps to 0), and any other control passes focus on.
    if (key != QChar(13))
        return;
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() != this)
        focused = nullptr;
    if (qobject_cast<QTextEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        return; // a line break
    if (auto *grid = qobject_cast<QTableView *>(focused)) {
        QAbstractItemModel *model = grid->model();
        const QModelIndex current = grid->currentIndex();
        if (model && current.isValid() && model->columnCount() > 0) {
            const int next = current.column() >= model->columnCount() - 1 ? 0 : current.column() + 1;
            grid->setCurrentIndex(model->index(current.row(), next));
        }
        return;
    }
    // Clearing the key makes eventFilter consume it.
    key = QChar();
    focusNextChild();
}

// Empty base handlers for descendants to override.
void TF_Print_Form5::FormShow(QObject *) {}
void TF_Print_Form5::B_VisualizaClick(QObject *) {}
void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::ExecutaEventoVisualiza(QObject *sender)
{
    executaGuardado(sender, EventoVisualizaFilho);
}

void TF_Print_Form5::ExecutaEventoImprime(QObject *sender)
{
    executaGuardado(sender, EventoImprimeFilho);
}

void TF_Print_Form5::executaGuardado(QObject *sender, const NotifyEvent &handler)
{
    // No active control: the focused field's exit handling runs now, before the report.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // A click that arrives while an earlier handler is still running (m_botaoClicado set) is
    // stopped through silentAbort before a new guard is taken.
    if (m_botaoClicado)
        norva::ui::silentAbort();
    // The guard sets the flag before the handler and clears it afterwards, also on exception.
    FlagGuard guard(m_botaoClicado);
    if (handler)
        handler(sender);
}

void TF_Print_Form5::Preview(QObject *, norva::report::Report *report)
{
    ModuleWindow<TF_Preview> preview(F_Preview);
    preview->Execute(report);
}

// ---------------------------------------------------------------- exports

bool TF_Print_Form5::confirmaSobrescrever(const QString &caminho)
{
    // A path that does not exist returns true without asking.
    if (!QFileInfo::exists(caminho))
        return true;
    // Only Yes allows overwriting; No or closing the dialog returns false.
    return norva::ui::messageDialog(QStringLiteral("O Arquivo informado já existe. \n"
                                                   "Deseja sobrescrever o arquivo existente?"),
                                    MessageType::Warning, MessageButton::Yes | MessageButton::No, this)
           == MessageButton::Yes;
}

void TF_Print_Form5::exportar_excel(norva::db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    // Declining the overwrite returns silently, with no message.
    if (!confirmaSobrescrever(caminho))
        return;
    {
        // The inner scope destroys the workbook before the success message appears.
        norva::ui::XlsxWorkbook book(caminho);
        norva::ui::XlsxSheet &sheet = book.addSheet(QStringLiteral("Planilha1"));
        {
            // The wait cursor covers only the writing of rows, not the save.
            WaitCursor wait;
            // Writes at most NumeroTotalColunas columns, formatted with the default locale and the
            // application's short date format.
            norva::ui::writeQueryRowsByText(sheet, Q_Registro, NumeroTotalColunas, QLocale(),
                                            Application::shortDateFormat());
        }
        book.save();
    }
    // Shown only if save() returned; an exception from writing or saving propagates instead.
    norva::ui::showInformation(QStringLiteral("Relatório exportado com sucesso"), this);
}

void TF_Print_Form5::exportar_excel2(norva::db::Query &Q_Registro, const QString &caminho)
{
    // This path asks nothing before writing over an existing file, and any std::exception ends in
    // the message below.
    try {
        // The writer keeps its sheets while the window lives: each export appends one more
        // empty sheet behind the first.
        m_xlsFileName = caminho;
        // On the third export in the same window the count is 3, so the sheets are "Relatório",
        // "Sheet2" and "Sheet3".
        ++m_xlsSheetCount;
        {
            norva::ui::XlsxWorkbook book(caminho);
            norva::ui::XlsxSheet &sheet = book.addSheet(QStringLiteral("Relatório"));
            for (int i = 2; i <= m_xlsSheetCount; ++i)
                book.addSheet(QStringLiteral("Sheet%1").arg(i));
            norva::ui::writeQueryRowsByType(sheet, Q_Registro);
            book.save();
        }
        // Yes opens the path just stored in m_xlsFileName.
        if (norva::ui::messageDialog(QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                                     MessageType::Confirmation, MessageButton::Yes | MessageButton::No, this,
                                     QStringLiteral(".:: Processo Concluído ::."))
            == MessageButton::Yes)
            AbrePlanilha(m_xlsFileName);
    } catch (const std::exception &) {
        norva::ui::showInformation(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                                                  "programa: Office ou OpenOffice."),
                                   this);
    }
}

void TF_Print_Form5::exportar_pdf(norva::report::Report &ppRelatorio, const QString &caminho)
{
    if (!confirmaSobrescrever(caminho))
        return;
    // Rendered beside the target and moved over it when complete.
    const QFileInfo target(caminho);
    // For "/tmp/r.pdf" the partial file is "/tmp/.r.pdf.part", in the same directory, so that
    // rename moves it within one file system.
    const QString partial = target.absoluteDir().filePath(QStringLiteral(".%1.part").arg(target.fileName()));
    ppRelatorio.setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio.setFileName(partial);
    try {
        ppRelatorio.print();
    } catch (...) {
        QFile::remove(partial);
        ppRelatorio.setFileName(caminho);
        throw;
    }
    // On success and failure alike, the report's file name ends up as the target path.
    ppRelatorio.setFileName(caminho);
    // encodeName gives the local 8-bit form that the C function std::rename expects.
    const QByteArray from = QFile::encodeName(partial);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // A nonzero result removes the partial file and throws runtime_error naming the target.
    if (std::rename(from.constData(), to.constData()) != 0) {
        QFile::remove(partial);
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(caminho).toStdString());
    }
    norva::ui::showInformation(QStringLiteral("Relatório exportado com sucesso"), this);
}

void TF_Print_Form5::exportar_relatorio(norva::db::Query *Q_Registro, norva::report::Report *ppRelatorio,
                                        int NumeroTotalColunas)
{
    ModuleWindow<TF_RelatorioExportar> window(F_RelatorioExportar);
    // The fields are set before runFormCreate, so the window's creation handler can read them.
    window->Q_Registro = Q_Registro;
    window->ppRelatorio = ppRelatorio;
    window->NumeroTotalColunas = NumeroTotalColunas;
    window->runFormCreate();
    // Modal: this call returns after the export window closes.
    window->exec();
}

// ---------------------------------------------------------------- opening a spreadsheet

bool TF_Print_Form5::AbrePlanilhaExcel(const QString &fileName)
{
    // Uses the desktop's default program for the file type, and returns false when none opens it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

bool TF_Print_Form5::AbrePlanilhaOpenOffice(const QString &fileName)
{
    // Argument lists only: the name never passes through a shell.
    for (const QString &program : {QStringLiteral("localc"), QStringLiteral("libreoffice")}) {
        QStringList arguments;
        if (program == QLatin1String("libreoffice"))
            arguments << QStringLiteral("--calc");
        // The absolute path keeps the started program independent of the working directory.
        arguments << QFileInfo(fileName).absoluteFilePath();
        if (QProcess::startDetached(program, arguments))
            return true;
    }
    return false;
}

void TF_Print_Form5::AbrePlanilha(const QString &fileName)
{
    bool opened = false;
    // A std::exception from either attempt counts as failure and leads to the warning.
    try {
        opened = AbrePlanilhaExcel(fileName);
        if (!opened)
            opened = AbrePlanilhaOpenOffice(fileName);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened)
        norva::ui::messageDialog(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                                "Verifique se algum destes softwares estão instalado!"),
                                 MessageType::Warning, MessageButton::Ok, this,
                                 QStringLiteral(".:: Advertência ::."));
}

// ---------------------------------------------------------------- language

QString TF_Print_Form5::standardCaption(MessageType type)
{
    switch (type) {
    case MessageType::Warning:
        return tr("Warning");
    case MessageType::Error:
        return tr("Error");
    case MessageType::Information:
        return tr("Information");
    case MessageType::Confirmation:
        return tr("Confirm");
    case MessageType::Custom:
        // Custom has no standard caption, so it falls through to the empty string, as does any
        // value outside the listed ones.
        break;
    }
    return QString();
}

QString TF_Print_Form5::standardButtonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return tr("&Yes");
    case QMessageBox::No:
        return tr("&No");
    case QMessageBox::Ok:
        return tr("OK");
    case QMessageBox::Cancel:
        return tr("Cancel");
    case QMessageBox::Abort:
        return tr("&Abort");
    case QMessageBox::Retry:
        return tr("&Retry");
    case QMessageBox::Ignore:
        return tr("&Ignore");
    case QMessageBox::YesToAll:
        return tr("Yes to &All");
    case QMessageBox::NoToAll:
        return tr("N&o to All");
    case QMessageBox::Help:
        return tr("&Help");
    case QMessageBox::SaveAll:
        return tr("&All");
    // Buttons not listed get an empty string.
    default:
        return QString();
    }
}

void TF_Print_Form5::retranslate()
{
    // retranslateUi resets the title from the designer text, so the current title is captured
    // first.
    const QString title = windowTitle();
    ui->retranslateUi(this);
    // "E&xportar" has no translation.
    ui->B_Exportar->setText(QStringLiteral("E&xportar"));
    ui->B_Exportar->setToolTip(QStringLiteral("Exportar"));
    // A descendant's own caption is its own to translate.
    if (title != m_baseCaption)
        setWindowTitle(title);
    // Updating the base caption to the new language keeps the next comparison true for an
    // unchanged title.
    m_baseCaption = QCoreApplication::translate("F_Print_Form5", "Relatorio");
}

void TF_Print_Form5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base handler runs after retranslation.
    QDialog::changeEvent(event);
}

bool TF_Print_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // Same filter as TF_Single_Form5: only key presses for this window, only on first delivery.
    // Return or Enter becomes character 13, otherwise the first typed character is passed.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != this)
        return false;
    // Only the first delivery: a key the control ignores travels on to its parents.
    QWidget *focused = QApplication::focusWidget();
    if (focused ? target != focused : target != this)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (!keyEvent->text().isEmpty())
        key = keyEvent->text().front();
    else
        return false;
    Application::runHandler(this, [&] { FormKeyPress(this, key); });
    // True consumes the key, which happens when FormKeyPress cleared it.
    return key.isNull();
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows from the window system do not run FormCreate or FormShow.
    if (event->spontaneous())
        return;
    runFormCreate();
    Application::runHandler(this, [this] { FormShow(this); });
}
