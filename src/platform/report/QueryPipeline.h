#pragma once

#include "Pipeline.h"

namespace norva::db {
class Query;
}

namespace norva::report {

// Feeds a report from an open query component. Rows are read through valueAt() with an
// index of our own, so the query's cursor (and anything bound to it) does not move, and
// rows are fetched from the engine only as far as the report has come.
class QueryPipeline : public Pipeline
{
public:
    explicit QueryPipeline(db::Query &query) : m_query(query) {}

    bool first() override;
    bool next() override;
    bool eof() const override { return m_eof; }
    bool hasNext() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int field) const override;
    QVariant peekValue(int field) override;
    int rowCount() const override;
    int position() const override { return m_row; }

private:
    bool available(int row);

    db::Query &m_query;
    int m_row = -1;
    bool m_eof = true;
};

} // namespace norva::report
