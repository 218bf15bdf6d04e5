/*
 * A window that lists the rows of NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO in a grid ordered by
 * date and kind, with a row-count footer and a print button. The constructor builds the layout,
 * binds the query to the grid columns, wires the query's opened and closed signals to the footer,
 * and opens the query at once. FormCreate then fills the company and period strings that the print
 * handler reads through the getters. Printing is delegated to a handler set from outside.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "U_NORVA.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/SilentAbort.h"
#include "ui_U_ProcessarContabilizacaoInconsistencia.h"

#include <QLocale>

using norva::ui::Application;
using norva::ui::QueryTableModel;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent),
      ui(std::make_unique<Ui::F_ProcessarContabilizacaoInconsistencia>()),
      m_query(std::make_unique<norva::db::Query>(QStringLiteral("Data_Base")))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // The designer layout is built on an inner widget, which becomes the form's client area once
    // its toolbar items are appended.
    m_layoutRoot = new QWidget(this);
    ui->setupUi(m_layoutRoot);
    appendToolBarItems(ui->ListingToolBarItems);
    setClientWidget(m_layoutRoot);
    resize(885, 560);

    m_query->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // DESCRICAO, the column the grid shows, is the first 250 characters of the error text; the
    // full text is still selected through i.*.
    m_query->setSql({
        QStringLiteral("SELECT i.*,"),
        QStringLiteral("       SUBSTR(i.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
        QStringLiteral("  FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i"),
        QStringLiteral(" ORDER BY i.DATA, i.ESPECIE"),
    });

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each entry gives field name, caption, width and alignment; the numeric columns are
    // right-aligned.
    ui->cxGrid1->setQuery(m_query.get(), {
                                             {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 76, right},
                                             {QStringLiteral("DATA"), QStringLiteral("Data"), 74, left},
                                             {QStringLiteral("CHAVE"), QStringLiteral("Chave"), 69, right},
                                             {QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 126, left},
                                             {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 146, left},
                                             {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 0, left},
                                         });
    ui->cxGrid1->setStyleSheetOf(norva::ui::GridStyleSheet::windowsStandard(QStringLiteral("Default"), false));
    ui->cxGrid1->setFooterVisible(true);
    // The footer is refreshed through runHandler, so an error while counting goes to the module's
    // exception handler instead of escaping the signal.
    connect(m_query.get(), &norva::db::Query::opened, this, [this] {
        Application::runHandler(m_query.get(), [this] { updateFooter(); });
    });
    // On close the footer shows "Total:0" without asking the query.
    connect(m_query.get(), &norva::db::Query::closed, this, [this] { ui->cxGrid1->setFooterText(0, totalText(0)); });

    Application::bind(ui->B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(ui->B_Imprime); });

    // Opened as soon as the window exists.
    m_query->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

norva::ui::DataGrid *TF_ProcessarContabilizacaoInconsistencia::cxGrid1() const
{
    return ui->cxGrid1;
}

QToolButton *TF_ProcessarContabilizacaoInconsistencia::B_Imprime() const
{
    return ui->B_Imprime;
}

QString TF_ProcessarContabilizacaoInconsistencia::totalText(int rows)
{
    // QLocale() is the default locale, so 12345 rows read "Total:12,345" in English and
    // "Total:12.345" in a locale that groups with dots.
    return QStringLiteral("Total:") + QLocale().toString(rows);
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    // This runs after each open, so the footer follows the current result.
    ui->cxGrid1->setFooterText(0, totalText(m_query->recordCount()));
    ui->cxGrid1->queryModel()->syncFetchedRows(); // counting read every row
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *sender)
{
    TF_Single_Form5::FormCreate(sender);
    // The current company number is widened to double for NomeEmpresa; a value of 0 or less yields
    // "<Todas>".
    m_sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString format = Application::shortDateFormat();
    // The server's date read twice: the line normally names the same day twice.
    const QString from = DataHoraServidor().toString(format);
    const QString to = DataHoraServidor().toString(format);
    // With the "dd/MM/yyyy" format set at load, the header reads as one day twice, joined by " a
    // ".
    m_sPeriodoContabil = from + QStringLiteral(" a ") + to;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *sender)
{
    TF_Single_Form5::FormShow(sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    // Without a handler the click ends through silentAbort instead of reaching m_print.
    if (!m_print)
        norva::ui::silentAbort();
    m_print(*this);
}
