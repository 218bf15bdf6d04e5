/*
 * Gives the name-based value lookup shared by pipelines, plus an in-memory TablePipeline. Its rows
 * are vectors sized to the field list, read through a cursor m_pos that starts at -1, before the
 * first row, and its fields are found by a case-insensitive match.
 */
#include "Pipeline.h"

namespace norva::report {

QVariant Pipeline::value(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : value(i);
}

void TablePipeline::addRow(std::vector<QVariant> row)
{
    // Short rows are padded with null values, and values beyond the field count are dropped.
    row.resize(size_t(m_fields.size()));
    m_rows.push_back(std::move(row));
}

void TablePipeline::addRow(const QVariantMap &row)
{
    std::vector<QVariant> values(size_t(m_fields.size()));
    // Keys that match no field are ignored.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const int i = fieldIndex(it.key());
        if (i >= 0)
            values[size_t(i)] = it.value();
    }
    m_rows.push_back(std::move(values));
}

bool TablePipeline::first()
{
    // On an empty table the position is 0 but eof stays true.
    m_pos = 0;
    return !m_rows.empty();
}

bool TablePipeline::next()
{
    // The position never goes past the row count, so repeated next calls cannot overflow it.
    if (m_pos < int(m_rows.size()))
        ++m_pos;
    return !eof();
}

bool TablePipeline::eof() const
{
    // Position -1, before first is called, also counts as eof.
    return m_pos < 0 || m_pos >= int(m_rows.size());
}

bool TablePipeline::hasNext()
{
    // Before first is called, position -1 reports a next row whenever the table has any rows.
    return m_pos + 1 < int(m_rows.size());
}

int TablePipeline::fieldIndex(const QString &name) const
{
    // A linear scan in which the first match wins, so names that differ only in case resolve to
    // the earlier field.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TablePipeline::value(int field) const
{
    if (eof() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[size_t(m_pos)][size_t(field)];
}

QVariant TablePipeline::peekValue(int field)
{
    if (!hasNext() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[size_t(m_pos + 1)][size_t(field)];
}

} // namespace norva::report
