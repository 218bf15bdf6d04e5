/*
 * Adds the consultation buttons and column-title sorting on top of the ordinary-window base. The
 * constructor moves this layout's tool-bar buttons into the inherited tool bar and hides the
 * now-empty layout root. bindTitleClick routes a grid's title click through the application's
 * routing point to CliqueTitulo. CliqueTitulo rewrites the grid query's SQL to order by the
 * clicked field and reopens it. The print dialog is built on first request and parented to the
 * window.
 */
#include "C_Consult_Form5.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/SqlMarkers.h"
#include "ui_C_Consult_Form5.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPrintDialog>

using norva::ui::Application;

namespace {

// The wait cursor for the life of a scope, restored also when the scope fails.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent)
    : TF_Single_Form5(parent), ui(std::make_unique<Ui::F_Consult_Form5>())
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    m_layoutRoot = new QWidget(this);
    ui->setupUi(m_layoutRoot);
    appendToolBarItems(ui->ConsultToolBarItems);
    m_layoutRoot->hide();
    // Adds the maximize button to the flags the base constructor set, which leave it out.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair()->setToolTip(QStringLiteral("Fechar a janela"));

    // Clicks go through the routing point rather than a plain connect, the same way the base binds
    // its buttons.
    Application::bind(ui->B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(ui->B_Localiza); });
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

QToolButton *TF_Consult_Form5::B_Localiza() const
{
    return ui->B_Localiza;
}

QToolButton *TF_Consult_Form5::b_detalhe() const
{
    return ui->b_detalhe;
}

QToolButton *TF_Consult_Form5::b_imprime() const
{
    return ui->b_imprime;
}

QToolButton *TF_Consult_Form5::b_grafico() const
{
    return ui->b_grafico;
}

QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

void TF_Consult_Form5::CliqueTitulo(norva::ui::DataGrid *grid, int column)
{
    // Declared before the null check, so the cursor is also restored on the early return and when
    // open() throws.
    WaitCursor wait;
    if (!grid || !grid->query())
        return;
    // The field name is read while the grid still shows the current query.
    const QString field = grid->fieldName(column);
    norva::db::Query *query = grid->query();
    // Changing the text closes the query; bound parameter values are kept.
    query->setSql(norva::ui::orderedBy(query->sql(), field));
    query->open();
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    // focusWidget() is this window's focused child; clearing it sends that control its focus-out.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void TF_Consult_Form5::bindTitleClick(norva::ui::DataGrid *grid)
{
    // The grid is captured by pointer, and the connection ends when either the grid or this window
    // is destroyed.
    connect(grid, &norva::ui::DataGrid::titleClicked, this,
            [this, grid](int column) { Application::runHandler(grid, [&] { CliqueTitulo(grid, column); }); });
}
