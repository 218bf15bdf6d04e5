#pragma once

#include "C_Consult_Form5.h"

#include <memory>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;
template <class T>
class ModuleWindow;

namespace norva::db {
class Query;
}
namespace norva::report {
class Report;
}

namespace Ui {
class F_RelatorioExportar;
}

// The export window: the user picks a format ("Excel" or "PDF") and a path, and "&Salvar"
// writes the query's rows or the report's pages there through the export services of a
// hidden report window base, F_Print_Form5, that lives as long as this window.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the opener before the window is shown; not owned.
    norva::db::Query *Q_Registro = nullptr;
    norva::report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    QComboBox *cxComboFormaExportar() const;
    QLineEdit *caminho() const;
    QToolButton *b_arquivo() const;
    QFileDialog *SaveDialog1();

    void b_arquivoClick(QObject *sender);
    void FormShow(QObject *sender) override;
    void B_LocalizaClick(QObject *sender) override;
    void FormCreate(QObject *sender) override;
    void FormDestroy(QObject *sender);

private:
    std::unique_ptr<Ui::F_RelatorioExportar> ui;
    QFileDialog *m_saveDialog = nullptr;
    std::unique_ptr<ModuleWindow<TF_Print_Form5>> m_service;
};

extern TF_RelatorioExportar *F_RelatorioExportar;
