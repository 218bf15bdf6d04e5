#pragma once

#include "C_Print_Form5.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class TNumEdit;

namespace norva::db {
class Query;
}
namespace norva::designs {
class MovimentacaoReports;
}
namespace norva::report {
class QueryPipeline;
class Report;
}

namespace Ui {
class F_RMovimentacaoProdutosRastreabilidade;
}

// "Movimentação de Produtos por Rastreabilidade": the parameters of the movement report
// (company, production period or one shipping manifest, optional filters), their searches and
// checks, and the run that previews or prints one of the two designs.
//
// Create it through TF_Print_Form5::create<>() so that the click guard is in place before the
// first click; FormShow fills the defaults every time the window is shown.
class TF_RMovimentacaoProdutosRastreabilidade : public TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RMovimentacaoProdutosRastreabilidade(QWidget *parent = nullptr);
    ~TF_RMovimentacaoProdutosRastreabilidade() override;

    // --- non-visual components ---
    norva::db::Query &Q_Empresa() const { return *m_qEmpresa; }
    norva::db::Query &Q_Relatorio() const { return *m_qRelatorio; }
    norva::report::Report &ppReport1() const;
    norva::report::Report &ppReport2() const;

    // The design-time text of Q_Relatorio, saved by FormShow; every run starts from it.
    QString vSqlRelatorio;

    // The key value of the company list (CODIGO_EMPRESA of the chosen row); Null while no
    // row is chosen. Setting a key the list does not hold leaves nothing chosen.
    QVariant DBLookupComboBox1KeyValue() const;
    void setDBLookupComboBox1KeyValue(const QVariant &key);

    // The workstation's date as FormShow reads it (replaceable, so that a fixed calendar day
    // can be shown).
    void setDataAtual(std::function<QDate()> today) { m_dataAtual = std::move(today); }

    // --- handlers ---
    void FormShow(QObject *sender) override;
    void B_VisualizaClick(QObject *sender) override;

    void SpeedButton1Click(QObject *sender);
    void SpeedButton2Click(QObject *sender);
    void btnMixProdutoClick(QObject *sender);
    void btnRomaneioClick(QObject *sender);
    void btnDestinoClick(QObject *sender);
    void btnCamaraClick(QObject *sender);

    void NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void NumEdit2KeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void edtMixProdutoKeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void edtRomaneioKeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void edtDestinoKeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void neditCamaraKeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);

    void NumEdit1Exit(QObject *sender);
    void NumEdit2Exit(QObject *sender);
    void neditCamaraExit(QObject *sender);
    void edtMixProdutoExit(QObject *sender);
    void edtDestinoExit(QObject *sender);
    void edtRomaneioExit(QObject *sender);

    void ckbIncluirCamaraClick(QObject *sender);
    void ckbMixProdutoClick(QObject *sender);
    void chkRomaneioClick(QObject *sender);
    void cxRomaneioClick(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindCodeField(TNumEdit *field, void (TF_RMovimentacaoProdutosRastreabilidade::*exitHandler)(QObject *),
                       void (TF_RMovimentacaoProdutosRastreabilidade::*keyHandler)(QObject *, int,
                                                                                     Qt::KeyboardModifiers));
    void fillCompanyList();
    QString companyKeyLiteral() const;
    void searchInto(TNumEdit *field, const QString &sql, int defaultOperator,
                    void (TF_RMovimentacaoProdutosRastreabilidade::*exitHandler)(QObject *));
    void checkedLookup(TNumEdit *field, QLabel *label, const QString &table, const QString &column,
                       const QString &keyColumn, const QString &condition, const QString &notFound,
                       const QString &allText);
    void plainLookup(TNumEdit *field, QLabel *label, const QString &table, const QString &column,
                     const QString &keyColumn, const QString &allText);
    void setChamberControls(bool enabled);

    using KeyHandler = void (TF_RMovimentacaoProdutosRastreabilidade::*)(QObject *, int, Qt::KeyboardModifiers);

    std::unique_ptr<Ui::F_RMovimentacaoProdutosRastreabilidade> ui;
    QHash<QObject *, KeyHandler> m_keyHandlers; // F3 in a code field
    norva::db::Query *m_qEmpresa = nullptr;   // child of the window
    norva::db::Query *m_qRelatorio = nullptr; // child of the window
    norva::designs::MovimentacaoReports *m_reports = nullptr; // child of the window
    std::unique_ptr<norva::report::QueryPipeline> m_pipeline;
    std::function<QDate()> m_dataAtual;
};

// The module-wide reference: the window the last open-report call created (cleared when that
// window is destroyed).
extern QPointer<TF_RMovimentacaoProdutosRastreabilidade> F_RMovimentacaoProdutosRastreabilidade;
