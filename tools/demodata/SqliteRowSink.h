#pragma once

#include "RowSink.h"

#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace norva::demodata {

// Writes rows into a SQLite database through prepared statements, all inside one
// transaction that commit() ends; destroyed without commit() it rolls back.
class SqliteRowSink : public RowSink
{
public:
    explicit SqliteRowSink(sqlite3 *db);
    ~SqliteRowSink() override;

    SqliteRowSink(const SqliteRowSink &) = delete;
    SqliteRowSink &operator=(const SqliteRowSink &) = delete;

    void row(const TableLayout &table, std::span<const Value> values) override;
    void commit();

private:
    struct StatementDeleter
    {
        void operator()(sqlite3_stmt *s) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    sqlite3_stmt *statementFor(const TableLayout &table);

    sqlite3 *m_db;
    bool m_open = false;
    const TableLayout *m_lastTable = nullptr;
    sqlite3_stmt *m_lastStatement = nullptr;
    std::unordered_map<std::string_view, Statement> m_statements;
};

} // namespace norva::demodata
