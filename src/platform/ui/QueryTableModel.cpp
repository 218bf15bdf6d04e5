/*
 * Exposes a query's fetched rows as a read-only table model. The row count m_rows trails the
 * query's fetched count: reset sets it outright when the query opens or closes, and fetchMore or
 * syncFetchedRows raise it with row insertions, asking the query for another batch only when every
 * fetched row is already shown. Columns are either the configured list, matched to query fields by
 * name, or the query's fields in order.
 */
#include "QueryTableModel.h"

#include "Application.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QLocale>

namespace norva::ui {

namespace {
// Rows asked of the query per fetchMore call, once the view shows every fetched row.
constexpr int fetchBatch = 256;
}

QueryTableModel::QueryTableModel(db::Query *query, QObject *parent) : QAbstractTableModel(parent), m_query(query)
{
    if (m_query) {
        connect(m_query, &db::Query::opened, this, &QueryTableModel::reset);
        connect(m_query, &db::Query::closed, this, &QueryTableModel::reset);
    }
    // A query already open when the model is built shows its fetched rows at once, without waiting
    // for the next opened signal.
    m_rows = (m_query && m_query->isActive()) ? m_query->fetchedRowCount() : 0;
}

void QueryTableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void QueryTableModel::reset()
{
    beginResetModel();
    m_rows = (m_query && m_query->isActive()) ? m_query->fetchedRowCount() : 0;
    endResetModel();
}

QString QueryTableModel::fieldName(int column) const
{
    // With configured columns the query is not consulted, so a name that no field has is still
    // returned.
    if (!m_columns.isEmpty())
        return (column >= 0 && column < m_columns.size()) ? m_columns[column].fieldName : QString();
    if (!m_query || column < 0 || column >= m_query->fieldCount())
        return QString();
    return m_query->fieldNames().at(column);
}

int QueryTableModel::columnOfField(const QString &name) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (fieldName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int QueryTableModel::queryColumn(int column) const
{
    if (!m_query)
        return -1;
    if (m_columns.isEmpty())
        return column < m_query->fieldCount() ? column : -1;
    // Configured columns map to the query by name; a name the query lacks gives -1, and data
    // returns an empty value for that column.
    return m_query->fieldIndex(fieldName(column));
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    return m_query ? m_query->fieldCount() : 0;
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || !m_query)
        return QVariant();
    if (role == Qt::TextAlignmentRole && !m_columns.isEmpty())
        return QVariant::fromValue(m_columns[index.column()].alignment);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int qc = queryColumn(index.column());
    if (qc < 0)
        return QVariant();
    // Rows below m_rows are fetched already: reading them never reaches the engine.
    const QVariant v = m_query->valueAt(index.row(), qc);
    // Display gets formatted text, Edit the raw value.
    return role == Qt::DisplayRole ? QVariant(displayText(v)) : v;
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers keep the base class's row numbers.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        if (!m_columns.isEmpty() && section >= 0 && section < m_columns.size()
            && !m_columns[section].caption.isEmpty())
            return m_columns[section].caption;
        return fieldName(section);
    }
    if (role == Qt::TextAlignmentRole && !m_columns.isEmpty() && section >= 0 && section < m_columns.size())
        return QVariant::fromValue(m_columns[section].headerAlignment);
    return QVariant();
}

bool QueryTableModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->isActive())
        return false;
    // True while rows already read by the query are still hidden, or the query has more to read.
    return m_rows < m_query->fetchedRowCount() || !m_query->allFetched();
}

void QueryTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_query)
        return;
    try {
        // Rows the query read since, by navigation or a count, are shown first without reading
        // further.
        if (m_rows >= m_query->fetchedRowCount())
            m_query->fetchMore(fetchBatch);
    } catch (...) {
        // Called from the view's layout code: report once control is back in the event loop.
        QMetaObject::invokeMethod(
            this, [this, e = std::current_exception()] { Application::handleException(m_query, e); },
            Qt::QueuedConnection);
    }
    syncFetchedRows();
}

void QueryTableModel::syncFetchedRows()
{
    if (!m_query)
        return;
    const int available = m_query->isActive() ? m_query->fetchedRowCount() : 0;
    // The count only grows here; fewer rows, as after closing, go through reset.
    if (available > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, available - 1);
        m_rows = available;
        endInsertRows();
    }
}

QString QueryTableModel::displayText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Only a time of exactly 00:00 drops the time part; 14:30 is shown as the date followed by
        // 14:30:00.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // The default locale supplies the decimal separator, so 1234.5 shows as "1234,5" where the
        // comma is the decimal sign; up to 15 significant digits are kept.
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return loc.toString(v.toDouble(), 'g', 15);
    }
    default:
        return v.toString();
    }
}

} // namespace norva::ui
