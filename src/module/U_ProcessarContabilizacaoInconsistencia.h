#pragma once

#include "C_Form5.h"

#include <QString>
#include <functional>
#include <memory>

class QToolButton;

namespace norva::db {
class Query;
}
namespace norva::ui {
class DataGrid;
}
namespace Ui {
class F_ProcessarContabilizacaoInconsistencia;
}

// The accounting inconsistencies the server recorded for a failed on-line accounting step,
// in a grid with a row count, and their printed listing. Created, filled, shown and released
// by the error window's accounting path.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    using PrintHandler = std::function<void(TF_ProcessarContabilizacaoInconsistencia &)>;

    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    norva::db::Query *Q_Inconsistencia() const { return m_query.get(); }
    norva::ui::DataGrid *cxGrid1() const;
    QToolButton *B_Imprime() const;

    // Header lines of the printed listing (company, period).
    QString sEmpresaContabil() const { return m_sEmpresaContabil; }
    QString sPeriodoContabil() const { return m_sPeriodoContabil; }

    // Produces the printed listing on the printer: the report design lives with the report
    // engine, which sets this (through TF_Erro::setListingPrintHandler). Without one the
    // button does nothing.
    void setPrintHandler(PrintHandler handler) { m_print = std::move(handler); }

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    virtual void B_ImprimeClick(QObject *sender);

    // The footer text under "Empresa" for a row count: "Total:" and the count grouped.
    static QString totalText(int rows);

private:
    void updateFooter();

    std::unique_ptr<Ui::F_ProcessarContabilizacaoInconsistencia> ui;
    std::unique_ptr<norva::db::Query> m_query;
    QWidget *m_layoutRoot = nullptr;
    QString m_sEmpresaContabil;
    QString m_sPeriodoContabil;
    PrintHandler m_print;
};
