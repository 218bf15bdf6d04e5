#pragma once

#include "GridStyle.h"
#include "QueryTableModel.h"

#include <QMap>
#include <QPointer>
#include <QTableView>

namespace norva::db {
class Query;
}

namespace norva::ui {

class DataGridFooter;

// A data grid over a query component: the grid's current row is the query's current row (both
// ways), a click on a column title is reported as titleClicked (no sorting of its own), and an
// optional footer row shows one text per column in the sheet's footer style.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Binds the grid to a query (not owned); columns empty: every field of the query.
    void setQuery(db::Query *query, const QList<QueryTableModel::Column> &columns = {});
    db::Query *query() const;
    QueryTableModel *queryModel() const { return m_model; }

    // The field shown in a column; empty when out of range.
    QString fieldName(int column) const;

    // The selected column (where Enter moves on) and the current row.
    int selectedColumn() const;
    void setSelectedColumn(int column);

    void setStyleSheetOf(const GridStyleSheet &sheet);
    const GridStyleSheet &gridStyleSheet() const { return m_sheet; }

    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterText(int column, const QString &text);
    QString footerText(int column) const { return m_footerTexts.value(column); }
    void clearFooter();

signals:
    void titleClicked(int column);

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class DataGridFooter;
    void applyColumnWidths();
    void followQueryRow(int row);
    void modelWasReset();

    QueryTableModel *m_model = nullptr;
    DataGridFooter *m_footer = nullptr;
    QMap<int, QString> m_footerTexts;
    GridStyleSheet m_sheet;
    bool m_syncing = false;
};

} // namespace norva::ui
