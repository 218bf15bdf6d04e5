/*
 * Helpers the lookup dialogs call to style their grid, wire menus, fill the column list and
 * inspect an opened query. Column titles come from columnTitle, so the combo box, the grid header
 * and the SQL all use the caller's quoted spelling of a column. The row identifier field is found
 * with isRowIdField and is either removed from the list or hidden in the grid. countUpToTwo and
 * showQueryColumns expect a query that is already open, and countUpToTwo moves its cursor.
 */
#include "PesquisaGrid_p.h"

#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridStyle.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>

namespace norva::lookup {

QueryCloser::~QueryCloser()
{
    // The QPointer becomes null if the query object is destroyed first, so a query deleted before
    // the scope ends is not touched.
    if (m_query)
        m_query->close();
}

void styleLookupGrid(ui::DataGrid *grid)
{
    // Built once on the first call and shared by every grid styled afterwards. When no sheet named
    // Default exists, the grid keeps its current sheet and only the bold header is applied.
    static const ui::GridStyleRepository repository;
    if (const ui::GridStyleSheet *sheet = repository.styleSheet(QStringLiteral("Default")))
        grid->setStyleSheetOf(*sheet);
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
}

QAction *addMenuAction(QMenu *menu, QWidget *owner, const QString &name, const QString &text,
                       const QList<QKeySequence> &shortcuts)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    action->setShortcuts(shortcuts);
    // This context, together with adding the action to owner, lets the shortcut fire while focus
    // is anywhere inside owner, not only while the menu is open.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

void setPopupMenu(QWidget *widget, QMenu *menu)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context object, so the connection ends with the menu. pos is in
    // widget coordinates and is mapped to the screen for popup.
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); });
}

// Upper wins if both buttons are checked. When neither is checked, the third button is assumed,
// which gives Exact.
CaseMode caseModeOf(const QRadioButton *upper, const QRadioButton *lower)
{
    if (upper->isChecked())
        return CaseMode::Upper;
    if (lower->isChecked())
        return CaseMode::Lower;
    return CaseMode::Exact;
}

void fillColumnList(QComboBox *combo, const db::Query &query, const QString &callerSql, int defaultIndex,
                    bool dropRowId)
{
    combo->clear();
    // Keeps the last row-identifier index found; -1 means there is none.
    int rowId = -1;
    const QStringList names = query.fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        combo->addItem(columnTitle(callerSql, names[i]), names[i]);
        if (isRowIdField(names[i]))
            rowId = i;
    }
    // The selection is made before the removal. Removing an item before the current one shifts the
    // current index down. Example: fields ROWID, NOME, CODIGO with defaultIndex 1 select NOME;
    // removing index 0 leaves NOME current at index 0.
    combo->setCurrentIndex(defaultIndex);
    if (dropRowId && rowId >= 0)
        combo->removeItem(rowId);
}

int countUpToTwo(db::Query &query)
{
    // The query must already be open; an empty result returns without moving the cursor.
    if (query.isEmpty())
        return 0;
    query.first();
    // A second row exists, so the cursor goes back to the first row. This is the same position the
    // one-row case leaves.
    if (query.next()) {
        query.first();
        return 2;
    }
    return 1;
}

void showQueryColumns(ui::DataGrid *grid, db::Query &query, const QString &callerSql, bool hideRowId)
{
    ui::QueryTableModel *model = grid->queryModel();
    QList<ui::QueryTableModel::Column> columns;
    for (const QString &name : query.fieldNames()) {
        ui::QueryTableModel::Column c;
        c.fieldName = name;
        c.caption = columnTitle(callerSql, name);
        columns << c;
    }
    // setColumns is skipped when every name and caption matches the model's in order, so reopening
    // the same query keeps the existing columns.
    bool same = columns.size() == model->columns().size();
    for (int i = 0; same && i < columns.size(); ++i)
        same = columns[i].fieldName == model->columns()[i].fieldName && columns[i].caption == model->columns()[i].caption;
    if (!same)
        model->setColumns(columns);
    // Each column's hidden state is set on every call, so a column hidden earlier is shown again
    // when hideRowId is false.
    for (int c = 0; c < columns.size(); ++c)
        grid->setColumnHidden(c, hideRowId && isRowIdField(columns[c].fieldName));
}

} // namespace norva::lookup
