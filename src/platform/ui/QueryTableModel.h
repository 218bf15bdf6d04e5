#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include "platform/db/Query.h"

namespace norva::ui {

// A read-only table model over a query component: one row per fetched row (further rows are
// fetched as the view scrolls), one column per configured field, or every field of the query
// when no column is configured. Follows the query: closing or re-opening it resets the model.
class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString caption; // empty: the field name
        int width = -1;  // pixels; -1: the view's default; 0: the rest of the width
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        Qt::Alignment headerAlignment = Qt::AlignCenter;
    };

    explicit QueryTableModel(db::Query *query, QObject *parent = nullptr);

    db::Query *query() const { return m_query; }
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }

    // Field name shown in a column; empty when out of range.
    QString fieldName(int column) const;
    int columnOfField(const QString &fieldName) const; // -1 when not shown

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Shows the rows the query has read since (navigation or a count read them).
    void syncFetchedRows();

    // Text of a value as grids show it: dates "dd/mm/yyyy" (with the time when not midnight),
    // numbers with the regional separators and no grouping.
    static QString displayText(const QVariant &value);

private:
    int queryColumn(int column) const;
    void reset();

    QPointer<db::Query> m_query;
    QList<Column> m_columns;
    int m_rows = 0;
};

} // namespace norva::ui
