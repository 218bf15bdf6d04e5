#pragma once

#include <QDialog>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TF_ProcessarContabilizacaoInconsistencia;

namespace Ui {
class F_Erro;
}

// The module's error window, and through Translate the handler of every error that reaches
// the module's routing point. Errors of the server's on-line accounting (marker "CTB_ONLINE")
// get the list of accounting inconsistencies and their clean-up on the server; every other
// error is shown in the wording the server's message function gives it, with the message as
// raised kept for the copy command.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    using ListingPrintHandler = std::function<void(TF_ProcessarContabilizacaoInconsistencia &)>;

    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    void Translate(QObject *sender, const std::exception &error);

    // The message of the last error shown, exactly as raised.
    QString sMensagemTecnica() const { return m_sMensagemTecnica; }

    QPlainTextEdit *Memo1() const;
    QToolButton *SpeedButton1() const;
    QMenu *PopupMenu1() const { return m_popupMenu1; }

    // Printing of the inconsistency listing (set by whoever provides the printed design);
    // handed to each listing window the accounting path creates.
    void setListingPrintHandler(ListingPrintHandler handler) { m_listingPrint = std::move(handler); }

    void SpeedButton1Click(QObject *sender);
    void Copiarinformaestcnicas1Click(QObject *sender);

    // The clipboard text of the copy command for a shown and a technical message.
    static QString clipboardText(const QString &shown, const QString &technical);

    static inline const QString accountingMarker = QStringLiteral("CTB_ONLINE");

private:
    void accountingPath();
    void messagePath(const QString &message);
    QString serverWording(const QString &message);

    std::unique_ptr<Ui::F_Erro> ui;
    QMenu *m_popupMenu1 = nullptr;
    QString m_sMensagemTecnica;
    ListingPrintHandler m_listingPrint;
    bool m_showing = false;
};
