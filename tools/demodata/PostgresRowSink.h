#pragma once

#include "RowSink.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <string>
#include <unordered_map>
#include <vector>

namespace norva::demodata {

// Writes rows into a PostgreSQL plant database as multi-row INSERT statements, all inside one
// transaction that commit() ends; destroyed without commit() it rolls back.
//
// Rows are kept per table and written in batches. A batch writes every table's pending rows
// in the order of `qualifiedTables` (parents before children, as the schema creates them), so
// each row's parent is in the database before it, whatever the order rows arrived in.
class PostgresRowSink : public RowSink
{
public:
    // qualifiedTables: "SCHEMA.TABLE" of every table the generator fills, parents first.
    PostgresRowSink(QSqlDatabase db, const QStringList &qualifiedTables, int batchRows = 2000);
    ~PostgresRowSink() override;

    PostgresRowSink(const PostgresRowSink &) = delete;
    PostgresRowSink &operator=(const PostgresRowSink &) = delete;

    void row(const TableLayout &table, std::span<const Value> values) override;
    void commit();

private:
    struct Pending
    {
        int order = 0;
        QString insertHead; // INSERT INTO schema.table (columns) VALUES
        QString values;     // (..), (..)
        int rows = 0;
    };
    void flush();
    QString literal(const Value &v) const;

    QSqlDatabase m_db;
    bool m_open = false;
    int m_batchRows;
    int m_pendingRows = 0;
    std::unordered_map<std::string, QString> m_qualified; // bare upper-case name -> qualified
    std::unordered_map<std::string, int> m_order;
    std::vector<Pending> m_pending; // by table order
};

} // namespace norva::demodata
