#pragma once

// Grid, menu and column-list plumbing shared by the lookup dialogs (internal to this folder).

#include "PesquisaSql.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QComboBox;
class QMenu;
class QRadioButton;
class QWidget;

namespace norva::db {
class Query;
}
namespace norva::ui {
class DataGrid;
}

namespace norva::lookup {

// Closes a query when the scope ends, also on failure.
class QueryCloser
{
public:
    explicit QueryCloser(db::Query *query) : m_query(query) {}
    ~QueryCloser();
    QueryCloser(const QueryCloser &) = delete;
    QueryCloser &operator=(const QueryCloser &) = delete;

private:
    QPointer<db::Query> m_query;
};

// The module's "Default" grid style sheet, titles in bold.
void styleLookupGrid(ui::DataGrid *grid);

// A menu entry whose shortcuts work anywhere inside owner (also while the menu is closed).
QAction *addMenuAction(QMenu *menu, QWidget *owner, const QString &name, const QString &text,
                       const QList<QKeySequence> &shortcuts);
// Shows menu as the context menu of widget.
void setPopupMenu(QWidget *widget, QMenu *menu);

// The case mode of the three case radio buttons (the third one is "Idêntico").
CaseMode caseModeOf(const QRadioButton *upper, const QRadioButton *lower);

// Fills the column list with the query's fields in query order (the caller's spelling shown,
// the field name as item data) and selects defaultIndex; with dropRowId the row identifier
// entry is removed afterwards, the selected column staying selected.
void fillColumnList(QComboBox *combo, const db::Query &query, const QString &callerSql, int defaultIndex,
                    bool dropRowId);

// 0, 1 or 2 for "two or more": reads at most two rows, and leaves the first one current.
int countUpToTwo(db::Query &query);

// After an opening: column titles in the caller's spelling, the row identifier hidden when
// hideRowId is set.
void showQueryColumns(ui::DataGrid *grid, db::Query &query, const QString &callerSql, bool hideRowId);

} // namespace norva::lookup
