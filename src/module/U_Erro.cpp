/*
 * Implements the error window and the routing of errors into it. Translate takes the message of a
 * database error or any std::exception and checks it for the accounting marker. With the marker,
 * accountingPath records the inconsistencies on the server, lists them if any rows came back, and
 * always clears them afterwards. Otherwise messagePath asks the server for a wording of the
 * message and shows it modally, keeping the raw text for the copy command. m_showing guards
 * against a second modal show while one is up, and clipboardText builds the copied text from both
 * messages.
 */
#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialogs.h"
#include "ui_U_Erro.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QStyle>

using norva::ui::Application;

namespace {

QString messageOf(const std::exception &e)
{
    // A DatabaseError's own message is preferred over what().
    if (const auto *db = dynamic_cast<const norva::db::DatabaseError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

void runBlock(const QString &sql)
{
    // A new statement on the alias connection for each block; as a local it is freed however
    // execSql leaves.
    norva::db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(sql);
    q.execSql();
}

QPixmap backgroundPicture(const QSize &size)
{
    // White fill, a 150-pixel gradient band on the left and a one-pixel border. The size is taken
    // once in the constructor, so a later resize does not redraw it.
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
    band.setColorAt(1, QColor(0x3A, 0x6E, 0xA5));
    p.fillRect(QRect(0, 0, 150, size.height()), band);
    p.setPen(QColor(0x0A, 0x24, 0x6A));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::F_Erro>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->Image1->setPixmap(backgroundPicture(size()));
    // Lowered so the form's other widgets paint on top of the background.
    ui->Image1->lower();
    ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu1->addAction(ui->Copiarinformaestcnicas1);
    m_popupMenu1->addAction(ui->Fechar1);
    addAction(ui->Copiarinformaestcnicas1);
    addAction(ui->Fechar1);
    ui->Fechar1->setShortcutContext(Qt::WindowShortcut);
    // Places the popup at the right-click point, mapped from the memo's coordinates to the screen.
    connect(ui->Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu1->popup(ui->Memo1->mapToGlobal(pos)); });

    // The close button and the close action both end the dialog through SpeedButton1Click.
    Application::bind(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(ui->SpeedButton1); });
    Application::bind(ui->Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(ui->Fechar1); });
    Application::bind(ui->Copiarinformaestcnicas1, &QAction::triggered, this,
                      [this] { Copiarinformaestcnicas1Click(ui->Copiarinformaestcnicas1); });
}

TF_Erro::~TF_Erro() = default;

QPlainTextEdit *TF_Erro::Memo1() const
{
    return ui->Memo1;
}

QToolButton *TF_Erro::SpeedButton1() const
{
    return ui->SpeedButton1;
}

void TF_Erro::Translate(QObject *, const std::exception &error)
{
    const QString message = messageOf(error);
    // Case-sensitive: only the exact upper-case marker, anywhere in the message, selects the
    // accounting path.
    if (message.contains(accountingMarker, Qt::CaseSensitive))
        accountingPath();
    else
        messagePath(message);
}

void TF_Erro::accountingPath()
{
    // A failure here ends Translate: nothing was recorded, nothing to clean.
    runBlock(QStringLiteral("BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));

    // Holds a failure so the clean-up block below still runs before it is rethrown.
    std::exception_ptr failure;
    try {
        auto F_ProcessarContabilizacaoInconsistencia =
            TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>();
        // Passes the handler given to setListingPrintHandler, which may be empty.
        F_ProcessarContabilizacaoInconsistencia->setPrintHandler(m_listingPrint);
        norva::db::Query *q = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia();
        // Closed and then opened, so the rows just recorded by grava_inconsistencia are read fresh
        // even if the query was left open.
        q->close();
        q->open();
        // No window is shown when the server recorded nothing.
        if (!q->isEmpty())
            F_ProcessarContabilizacaoInconsistencia->exec();
        // The window is released here, also when any step above failed.
    } catch (...) {
        failure = std::current_exception();
    }

    // The server's rows never outlive the listing.
    runBlock(QStringLiteral("BEGIN\n"
                            "  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
                            "  DELETE FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;\n"
                            "END;"));
    // If the clean-up block itself throws, that exception leaves instead and the held one is
    // dropped.
    if (failure)
        std::rethrow_exception(failure);
}

QString TF_Erro::serverWording(const QString &message)
{
    // The statement is released before the window shows, also when it fails. When the
    // wording itself cannot be had (the connection is often what failed), the message as
    // raised is shown: handing this failure to the routing point would come straight back here.
    try {
        auto q = std::make_unique<norva::db::Query>(QStringLiteral("Data_Base"));
        q->setSqlText(QStringLiteral("select norva.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // The raw message goes in as a bind parameter, and the result is read from the column
        // aliased mensagem.
        q->paramByName(QStringLiteral("1")).setAsString(message);
        q->open();
        return q->fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const std::exception &) {
        return message;
    }
}

void TF_Erro::messagePath(const QString &message)
{
    // m_showing is true only while the exec() below runs.
    if (m_showing) {
        // Raised while the window is already up (a nested loop): it cannot show twice.
        norva::ui::showError(serverWording(message));
        return;
    }
    // Stored before the server call, so the copy command has the raw text even when the wording
    // falls back to it.
    m_sMensagemTecnica = message;
    QString shown = serverWording(message);
    // CRLF line breaks in the wording become LF for the plain-text memo.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ui->Memo1->setPlainText(shown);
    m_showing = true;
    // Clears m_showing when the scope ends, also when exec or a nested handler throws, so a later
    // error can open the window again.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_showing};
    ui->Memo1->setFocus();
    exec();
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    done(QDialog::Accepted);
}

QString TF_Erro::clipboardText(const QString &shown, const QString &technical)
{
    static const QString crlf = QStringLiteral("\r\n");
    // The memo's text ends each of its lines with a line break of its own.
    QString memo;
    // Example: shown 'A\r\nB\n' splits into A, B and ''. The empty tail is dropped, and memo
    // becomes 'A\r\nB\r\n'. An empty shown text adds no lines.
    if (!shown.isEmpty()) {
        QStringList lines = QString(shown).replace(crlf, QLatin1String("\n")).split(u'\n');
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast(); // a final line break ends the last line, it starts none
        for (const QString &line : lines)
            memo += line + crlf;
    }
    QString tech = technical;
    // CRLF is first reduced to LF so it is not doubled; then every LF becomes CRLF, so any mix
    // ends up as CRLF.
    tech.replace(crlf, QLatin1String("\n")).replace(u'\n', crlf);
    // Layout: the shown header, the memo lines, two line breaks, the technical header, then the
    // technical text with one final CRLF.
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + memo + crlf + crlf
           + QStringLiteral("****** Mensagem Técnica ******") + crlf + tech + crlf;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    QGuiApplication::clipboard()->setText(clipboardText(ui->Memo1->toPlainText(), m_sMensagemTecnica));
}
