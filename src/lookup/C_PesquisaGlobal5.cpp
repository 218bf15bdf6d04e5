/*
 * A lookup dialog over the caller's SQL. Open wraps that SQL in an outer SELECT followed by two
 * marker lines, opens it, and sets up the search panel when the style is pgWordSearch. localizar
 * writes the search with lk::writeSearch and re-opens; exactly one row found confirms the dialog
 * at once. A title click rewrites the ordering through orderedBy. Every opening, whether from
 * Open, a search or an ordering, emits opened, and queryAfterOpen re-applies the grid's columns.
 * m_callerSql keeps the caller's text for resolving column names and titles, and m_tag tells
 * showEvent where to put the focus.
 */
#include "C_PesquisaGlobal5.h"
#include "ui_C_PesquisaGlobal5.h"

#include "PesquisaDialog_p.h"
#include "PesquisaGrid_p.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/SqlMarkers.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

using norva::ui::Application;
namespace lk = norva::lookup;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::F_PesquisaGlobal5>())
{
    ui->setupUi(this);
    m_query = new norva::db::Query(QStringLiteral("Data_Base"), this);
    m_query->setObjectName(QStringLiteral("Query"));
    ui->DBGrid1->setQuery(m_query);
    lk::styleLookupGrid(ui->DBGrid1);
    // The connection makes column layout follow each re-opening, since a new text can bring new
    // fields.
    connect(m_query, &norva::db::Query::opened, this, [this] { queryAfterOpen(); });

    // PopupMenu1: the form's and the grid's menu; its shortcuts work anywhere in the dialog.
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_localizar1 = lk::addMenuAction(m_popupMenu1, this, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                     {QKeySequence(Qt::Key_F3)});
    m_popupMenu1->addSeparator();
    QAction *ok1 = lk::addMenuAction(m_popupMenu1, this, QStringLiteral("OK1"), QStringLiteral("OK"),
                                     {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QAction *cancela1 = lk::addMenuAction(m_popupMenu1, this, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                          {QKeySequence(Qt::Key_Escape)});
    lk::setPopupMenu(this, m_popupMenu1);
    lk::setPopupMenu(ui->DBGrid1, m_popupMenu1);

    // PopupMenu2: Enter in the search box searches.
    m_popupMenu2 = new QMenu(this);
    m_popupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Return on localizar2 is reached through the event filter below. The filter triggers the
    // action, and the binding then runs localizar(true).
    QAction *localizar2 = m_popupMenu2->addAction(QStringLiteral("Localizar"));
    localizar2->setObjectName(QStringLiteral("Localizar2"));
    localizar2->setShortcut(QKeySequence(Qt::Key_Return));
    lk::setPopupMenu(ui->Word_Search, m_popupMenu2);
    ui->Word_Search->installEventFilter(new lk::EnterKeyFilter(this, [localizar2] { localizar2->trigger(); }));

    Application::bind(ui->B_OK, &QToolButton::clicked, this, [this] { accept(); });
    Application::bind(ui->B_Cancela, &QToolButton::clicked, this, [this] { reject(); });
    // Only a search started from the word box passes true, so only that search may move the focus
    // to the grid.
    Application::bind(ui->B_Localiza, &QToolButton::clicked, this, [this] { localizar(false); });
    Application::bind(m_localizar1, &QAction::triggered, this, [this] { localizar(false); });
    Application::bind(localizar2, &QAction::triggered, this, [this] { localizar(true); });
    connect(ok1, &QAction::triggered, ui->B_OK, &QToolButton::click);
    connect(cancela1, &QAction::triggered, ui->B_Cancela, &QToolButton::click);
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, ui->B_OK, &QToolButton::click);
    // B_Localiza stays disabled while the word box is empty.
    connect(ui->Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &text) { ui->B_Localiza->setEnabled(!text.isEmpty()); });
    connect(ui->DBGrid1, &norva::ui::DataGrid::titleClicked, this,
            [this](int column) { Application::runHandler(ui->DBGrid1, [this, column] { cliqueTitulo(column); }); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor)
{
    return lk::predicado(operador, valor);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    lk::QueryCloser closer(m_query);
    m_callerSql = SQL;
    m_query->close();
    // For SQL "SELECT COD, NOME FROM CLI" with OrderField " NOME ", the lines are "SELECT * FROM
    // (", the SQL, ")", the two markers and "ORDER BY " followed by quotedIdentifier("NOME").
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), norva::ui::whereMarker,
                      norva::ui::orderByMarker};
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + norva::ui::quotedIdentifier(OrderField.trimmed());
    m_query->setSql(lines);
    // The query is opened before the column list is filled, because fillColumnList receives the
    // open query.
    m_query->open();

    if (Style == pgWordSearch) {
        ui->B_Localiza->setVisible(true);
        ui->Panel1->setVisible(true);
        m_localizar1->setEnabled(true);
        lk::fillColumnList(ui->ComboBox1, *m_query, m_callerSql, DefaultField - 1, /*dropRowId=*/true);
        // The defaults are 1-based: DefaultOperator 1 selects index 0, the first entry of the
        // operator list.
        ui->ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // m_tag 1 sends the first focus to the word box in showEvent; 0 sends it to the grid.
        m_tag = 1;
    } else {
        ui->B_Localiza->setVisible(false);
        ui->Panel1->setVisible(false);
        m_localizar1->setEnabled(false);
        m_tag = 0;
    }

    if (exec() != QDialog::Accepted)
        return QVariant();
    // OK on an empty result leaves recNo below zero and returns Null.
    if (!m_query->isActive() || m_query->recNo() < 0)
        return QVariant();
    // ResultField 1 reads field(0); the value is not range-checked.
    return m_query->field(ResultField - 1).value();
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_tag == 1) {
        ui->Word_Search->setFocus();
        ui->Word_Search->selectAll();
        // Activating the window may place the cursor again: offer the old word once more after it.
        QTimer::singleShot(0, ui->Word_Search, &QLineEdit::selectAll);
    } else {
        ui->DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    localizar(false);
}

void TF_PesquisaGlobal5::localizar(bool fromWordBox)
{
    {
        // The inner braces end the wait cursor before OK is clicked or the focus moves.
        lk::WaitCursor wait;
        lk::writeSearch(*m_query, lk::sqlColumnName(m_callerSql, ui->ComboBox1->currentData().toString()),
                        lk::caseModeOf(ui->RadioMaiuscula, ui->RadioMinuscula), ui->ComboBox2->currentText(),
                        ui->Word_Search->text());
        m_query->open();
    }
    // countUpToTwo tells one row from several. With two or more rows, the search leaves the focus
    // and the current row as they are.
    switch (lk::countUpToTwo(*m_query)) {
    case 2:
        return; // several rows: stay on the first one, focus unchanged
    case 1:
        // A single match confirms the dialog as if OK were pressed, and exec in Open returns
        // Accepted.
        ui->B_OK->click();
        break;
    default:
        break;
    }
    // After a single-row accept the dialog is hidden, so isVisible keeps the focus call away. An
    // empty result searched from the word box still sends the focus to the grid.
    if (fromWordBox && isVisible())
        ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::cliqueTitulo(int column)
{
    const QString field = ui->DBGrid1->fieldName(column);
    if (field.isEmpty())
        return;
    lk::WaitCursor wait;
    // The rewrite starts from the query's current lines, not from the caller's SQL.
    m_query->setSql(norva::ui::orderedBy(m_query->sql(), lk::columnTitle(m_callerSql, field)));
    m_query->open();
}

void TF_PesquisaGlobal5::queryAfterOpen()
{
    // The row identifier column is kept out of the grid.
    lk::showQueryColumns(ui->DBGrid1, *m_query, m_callerSql, /*hideRowId=*/true);
}
