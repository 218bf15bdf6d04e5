/*
 * Builds a small export window on `TF_Consult_Form5`: a target path with a file chooser, and a
 * format list where item 0 writes the query to a spreadsheet and any other choice prints the
 * report to PDF. The base's search button is relabelled "&Salvar" and runs the export. The writing
 * itself goes through the hidden `TF_Print_Form5` service. `FormCreate` creates that service into
 * `F_Print_Form5`, and destruction releases it and clears that reference.
 */
#include "U_RelatorioExportar.h"

#include "C_Print_Form5.h"
#include "ModuleWindow_p.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialogs.h"
#include "ui_U_RelatorioExportar.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

#include <stdexcept>

using norva::ui::Application;

TF_RelatorioExportar *F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent)
    : TF_Consult_Form5(parent), ui(std::make_unique<Ui::F_RelatorioExportar>())
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    // The fields are built on a separate widget and handed to the base as its client area, below
    // the base's own controls.
    auto *client = new QWidget(this);
    ui->setupUi(client);
    setClientWidget(client);
    resize(489, 168);

    // The base's search button becomes the save button, so its click reaches `B_LocalizaClick`.
    B_Localiza()->setText(QStringLiteral("&Salvar"));
    B_Localiza()->setToolTip(QStringLiteral("Salvar"));
    b_detalhe()->hide();
    b_imprime()->hide();
    b_grafico()->hide();

    Application::bind(ui->b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(ui->b_arquivo); });
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    FormDestroy(this);
}

QComboBox *TF_RelatorioExportar::cxComboFormaExportar() const { return ui->cxComboFormaExportar; }
QLineEdit *TF_RelatorioExportar::caminho() const { return ui->caminho; }
QToolButton *TF_RelatorioExportar::b_arquivo() const { return ui->b_arquivo; }

// Created on first use and kept as a child of this window, so the last folder is remembered
// between choices. The "xlsx" suffix is added only to names typed without one.
QFileDialog *TF_RelatorioExportar::SaveDialog1()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setObjectName(QStringLiteral("SaveDialog1"));
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        m_saveDialog->setDefaultSuffix(QStringLiteral("xlsx"));
        // The replace question comes from the export itself.
        m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    return m_saveDialog;
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    QFileDialog *dialog = SaveDialog1();
    // A cancelled dialog leaves the typed path unchanged.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        ui->caminho->setText(QDir::toNativeSeparators(dialog->selectedFiles().constFirst()));
}

void TF_RelatorioExportar::FormShow(QObject *sender)
{
    TF_Consult_Form5::FormShow(sender);
    // Each show starts again at the first format.
    ui->cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *sender)
{
    TF_Consult_Form5::B_LocalizaClick(sender);
    const QString path = ui->caminho->text();
    // An empty path only informs the user and returns focus to the field; no export is tried.
    if (path.isEmpty()) {
        norva::ui::showInformation(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"), this);
        ui->caminho->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without the service the export throws instead of writing, as it does below when the query or
    // report is missing.
    if (!F_Print_Form5)
        throw std::runtime_error("F_Print_Form5 is not available");
    // Typed text counts as the item it names; anything else is not "Excel".
    const int format = ui->cxComboFormaExportar->findText(ui->cxComboFormaExportar->currentText(),
                                                          Qt::MatchFixedString);
    if (format == 0) {
        if (!Q_Registro)
            throw std::runtime_error("Nenhuma consulta para exportar");
        F_Print_Form5->exportar_excel2(*Q_Registro, path);
    } else {
        if (!ppRelatorio)
            throw std::runtime_error("Nenhum relatório para exportar");
        // ".pdf" is appended to whatever path was given.
        F_Print_Form5->exportar_pdf(*ppRelatorio, path + QStringLiteral(".pdf"));
    }
}

void TF_RelatorioExportar::FormCreate(QObject *sender)
{
    TF_Consult_Form5::FormCreate(sender);
    // The guard keeps a second creation call from replacing the service window already registered
    // in `F_Print_Form5`.
    if (!m_service)
        m_service = std::make_unique<ModuleWindow<TF_Print_Form5>>(F_Print_Form5);
}

void TF_RelatorioExportar::FormDestroy(QObject *)
{
    // Releasing the holder deletes the service window and clears `F_Print_Form5` when it still
    // points there.
    m_service.reset();
}
