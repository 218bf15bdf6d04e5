#pragma once

#include "platform/ui/MessageDialogs.h"

#include <QChar>
#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <utility>

class QFrame;
class QPrintDialog;
class QToolButton;

namespace norva::db {
class Query;
}
namespace norva::report {
class Report;
}

namespace Ui {
class F_Print_Form5;
}

// The base of the report-parameter windows: the tool bar "&Visualiza", "&Imprime", "&Sair"
// above the descendant's fields, the click guard around the report handlers, Enter moving to
// the next field, and the output services (preview, printer set-up, spreadsheet and PDF
// export, the export window, opening a finished spreadsheet).
//
// The descendant's handlers are the virtual B_VisualizaClick and B_ImprimeClick, or whatever
// it binds to the buttons with setVisualizaOnClick / setImprimeOnClick before the creation
// handler runs. FormCreate runs once the window is fully built: create<T>() runs it right
// away, otherwise the first show does.
class TF_Print_Form5 : public QDialog
{
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject *sender)>;

    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    template <class T, class... Args>
    static std::unique_ptr<T> create(Args &&...args)
    {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        form->runFormCreate();
        return form;
    }
    void runFormCreate();

    // --- components ---
    QFrame *Panel_ToolBar() const;
    QWidget *ToolBar1() const;
    QToolButton *B_Visualiza() const;
    QToolButton *B_Imprime() const;
    QToolButton *B_Exportar() const;
    QToolButton *B_Envia() const;
    QToolButton *B_Sair() const;
    // Where a descendant lays its parameter fields out.
    QWidget *ClientArea() const;
    // Created on first use: printer, copies and page range.
    QPrintDialog *PrintDialog1();

    // What the layout binds to the two report buttons (by default the virtual handlers of the
    // same name). Bindings made after the creation handler are not guarded.
    void setVisualizaOnClick(NotifyEvent handler) { m_visualizaOnClick = std::move(handler); }
    void setImprimeOnClick(NotifyEvent handler) { m_imprimeOnClick = std::move(handler); }

    bool BotaoClicado() const { return m_botaoClicado; }

    // --- handlers (a descendant's handler of the same name calls the base one first) ---
    virtual void ToolButton6Click(QObject *sender);
    virtual void B_ConfiguraClick(QObject *sender);
    virtual void B_SairClick(QObject *sender);
    virtual void FormCreate(QObject *sender);
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void FormShow(QObject *sender);
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    // Shows the report in a preview window of its own (modal); the window is released when
    // it closes, also when the preview fails.
    void Preview(QObject *sender, norva::report::Report *report);

    // --- output services ---
    // Asks before replacing an existing file; writes the first NumeroTotalColunas fields (0:
    // all) by their text, column widths growing to the texts; informs on success. Failures
    // reach the application's exception handler.
    void exportar_excel(norva::db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // Writes every field by its data type into the sheet "Relatório", replacing the file
    // without asking, then offers to open it. Every failure ends in its own message.
    void exportar_excel2(norva::db::Query &Q_Registro, const QString &caminho);
    // Asks before replacing an existing file; prints the report to the file ("PDFFile").
    void exportar_pdf(norva::report::Report &ppRelatorio, const QString &caminho);
    // The export window for this query and report, modal; released when it closes.
    void exportar_relatorio(norva::db::Query *Q_Registro, norva::report::Report *ppRelatorio,
                            int NumeroTotalColunas);

    // Captions and button texts of the standard message dialogs, in the active language.
    static QString standardCaption(norva::ui::MessageType type);
    static QString standardButtonText(QMessageBox::StandardButton button);

    // The sheets the spreadsheet writer holds: the first, plus one empty sheet per export
    // made through this window.
    int xlsSheetCount() const { return m_xlsSheetCount; }
    QString xlsFileName() const { return m_xlsFileName; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // One attempt each at opening a finished file: the desktop's handler for the file type,
    // then the office suite's spreadsheet. True when the file is being opened.
    virtual bool AbrePlanilhaExcel(const QString &fileName);
    virtual bool AbrePlanilhaOpenOffice(const QString &fileName);

private:
    void ExecutaEventoVisualiza(QObject *sender);
    void ExecutaEventoImprime(QObject *sender);
    void executaGuardado(QObject *sender, const NotifyEvent &handler);
    void AbrePlanilha(const QString &fileName);
    bool confirmaSobrescrever(const QString &caminho);
    void retranslate();

    std::unique_ptr<Ui::F_Print_Form5> ui;
    QPrintDialog *m_printDialog = nullptr;
    bool m_created = false;
    bool m_botaoClicado = false;
    NotifyEvent EventoVisualizaFilho;
    NotifyEvent EventoImprimeFilho;
    NotifyEvent m_visualizaOnClick;
    NotifyEvent m_imprimeOnClick;
    QString m_baseCaption;
    int m_xlsSheetCount = 1;
    QString m_xlsFileName;
};

// The hidden service instance the export window works through.
extern TF_Print_Form5 *F_Print_Form5;
