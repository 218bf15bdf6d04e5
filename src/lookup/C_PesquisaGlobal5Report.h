#pragma once

#include "PesquisaSql.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QModelIndex;

namespace norva::db {
class Query;
}
namespace norva::lookup {
class PesquisaReportModel;
}

namespace Ui {
class F_PesquisaGlobal5Report;
}

// What the caller sets before each Open of the report lookup; put back to these defaults
// after every use.
struct TParametrosPesquisa
{
    QString Sql;                         // the caller's query (at most 9 data columns)
    QVariant ResultField = 1;            // 1-based data column returned ("SEL" not counted)
    QVariant DefaultField = 2;           // 1-based column preselected for searching
    QVariant DefaultOperator = 3;        // 1-based operator; 3 = "Contendo"
    QString nomeCampoAtivo;              // active-flag column, upper case; empty: "ATIVO" if present
    pgStyle Style = pgWordSearch;        // the search panel is always shown
    bool utilizaMultiplasSelecao = false; // tick several rows; first column must be "SEL" (0)
};

// The lookup dialog of report filters: search panel, active / inactive filter with inactive
// rows in red, and an optional multi-selection mode whose ticks live only in the dialog.
//
//   F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
//       "SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\", ATIVO FROM NORVA_PCP.FAMILIA";
//   if (std::optional<QStringList> keys = F_PesquisaGlobal5Report->Open(); keys && !keys->isEmpty())
//       value = keys->first().toDouble();
class TF_PesquisaGlobal5Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the dialog modally. Nothing when cancelled or when anything inside fails (no
    // message); otherwise the text of the result column of the confirmed row, or of every
    // ticked row in query order in multi-selection mode (one single row counts as ticked).
    std::optional<QStringList> Open();

    static QString Predicado(const QString &operador, const QString &valor);

    norva::db::Query *Query() const { return m_query; }
    int Tag() const { return m_tag; }

    void B_LocalizaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Tick { All, None, Invert };

    void resetParametros();
    void buildQuery(bool openIt);
    void localizar(bool fromWordBox);
    void marcar(Tick tick);
    void cxGrid1DblClick();
    void checkBoxClicked();
    bool flagPanelInUse() const;

    std::unique_ptr<Ui::F_PesquisaGlobal5Report> ui;
    norva::db::Query *m_query = nullptr;
    norva::lookup::PesquisaReportModel *m_model = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QMenu *m_popupMenu2 = nullptr;
    QAction *m_localizar1 = nullptr;
    int m_tag = 0;
    bool m_showing = false; // searches of the Show handler never confirm the dialog
};
