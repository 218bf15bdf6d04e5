/*
 * Reads a db::Query by row index, fetching from the engine in chunks of 256 only as far as the
 * requested row. m_row is the current row, and m_eof is set by first and next and checked by value
 * and hasNext.
 */
#include "QueryPipeline.h"

#include "../db/Query.h"

namespace norva::report {

namespace {
constexpr int kFetchChunk = 256;
}

bool QueryPipeline::available(int row)
{
    // Fetches until the row is present, all rows are fetched, or a fetch fails. For example,
    // asking for row 300 with 256 rows fetched needs one more chunk.
    while (row >= m_query.fetchedRowCount() && !m_query.allFetched()) {
        if (!m_query.fetchMore(kFetchChunk))
            break;
    }
    return row < m_query.fetchedRowCount();
}

bool QueryPipeline::first()
{
    m_row = 0;
    // An inactive query is treated as having no rows.
    m_eof = !m_query.isActive() || !available(0);
    return !m_eof;
}

bool QueryPipeline::next()
{
    if (m_eof)
        return false;
    ++m_row;
    m_eof = !available(m_row);
    return !m_eof;
}

bool QueryPipeline::hasNext()
{
    // Answering this may fetch another chunk.
    return !m_eof && available(m_row + 1);
}

int QueryPipeline::fieldIndex(const QString &name) const
{
    return m_query.fieldIndex(name);
}

QVariant QueryPipeline::value(int field) const
{
    if (m_eof || field < 0)
        return {};
    return m_query.valueAt(m_row, field); // already fetched by available()
}

QVariant QueryPipeline::peekValue(int field)
{
    if (field < 0 || !hasNext())
        return {};
    return m_query.valueAt(m_row + 1, field);
}

int QueryPipeline::rowCount() const
{
    // The count is -1 until every row has been fetched, so the total is known only once the whole
    // result has been read.
    return m_query.allFetched() ? m_query.fetchedRowCount() : -1;
}

} // namespace norva::report
