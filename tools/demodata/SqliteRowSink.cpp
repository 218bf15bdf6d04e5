/*
 * Inserts each generated row at once through a prepared INSERT per table, inside a transaction the
 * constructor begins. statementFor() prepares and caches one statement per table name, with a
 * shortcut for the layout used last. row() binds the values without copying them, then steps and
 * resets the statement. commit() finalizes the statements before COMMIT, and the destructor
 * finalizes them and rolls back if commit never succeeded.
 */
#include "SqliteRowSink.h"

#include <sqlite3.h>

#include <stdexcept>

namespace norva::demodata {

namespace {

[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    // The message comes from the last failing call on this connection.
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

} // namespace

void SqliteRowSink::StatementDeleter::operator()(sqlite3_stmt *s) const
{
    sqlite3_finalize(s);
}

SqliteRowSink::SqliteRowSink(sqlite3 *db)
    : m_db(db)
{
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(m_db, "cannot start the demo data transaction");
    m_open = true;
}

SqliteRowSink::~SqliteRowSink()
{
    // Destroying the unique_ptrs finalizes every statement before the ROLLBACK.
    m_statements.clear();
    if (m_open)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteRowSink::commit()
{
    // The cached pointers would point at finalized statements. If COMMIT fails, m_open stays true
    // and the destructor rolls back.
    m_lastStatement = nullptr;
    m_lastTable = nullptr;
    m_statements.clear();
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(m_db, "cannot commit the demo data");
    m_open = false;
}

sqlite3_stmt *SqliteRowSink::statementFor(const TableLayout &table)
{
    // Compares the layout's address, so consecutive rows of the same TableLayout object skip the
    // hash lookup.
    if (&table == m_lastTable)
        return m_lastStatement;
    // The map keeps a view of the layout's name, not a copy, so that name must outlive the sink.
    auto found = m_statements.find(table.name);
    if (found == m_statements.end()) {
        // A table T with columns A and B gives "INSERT INTO T (A, B) VALUES (?, ?)".
        std::string sql = "INSERT INTO " + std::string(table.name) + " (";
        std::string marks;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            sql += (i ? ", " : "") + std::string(table.columns[i]);
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
            // Finalizing a null statement does nothing, so this is harmless when prepare gave
            // none.
            sqlite3_finalize(raw);
            fail(m_db, "cannot prepare " + sql);
        }
        found = m_statements.emplace(table.name, Statement(raw)).first;
    }
    m_lastTable = &table;
    m_lastStatement = found->second.get();
    return m_lastStatement;
}

void SqliteRowSink::row(const TableLayout &table, std::span<const Value> values)
{
    if (!m_open)
        throw std::logic_error("rows after commit");
    if (values.size() != table.columns.size())
        throw std::logic_error("row of " + std::string(table.name) + " has the wrong number of values");
    sqlite3_stmt *st = statementFor(table);
    // Each DateTime value gets its own 20-byte buffer that lives until the step, because it is
    // bound without a copy. A row with more than 16 dates throws.
    char dates[16][20];
    int dateCount = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const Value &v = values[i];
        // SQLite numbers its parameters from 1.
        const int column = static_cast<int>(i) + 1;
        // Values stay valid until the step below: no copies needed.
        switch (v.kind) {
        case Value::Kind::Null: sqlite3_bind_null(st, column); break;
        case Value::Kind::Integer: sqlite3_bind_int64(st, column, v.integer); break;
        case Value::Kind::Real: sqlite3_bind_double(st, column, v.real); break;
        case Value::Kind::Text:
            // SQLITE_STATIC binds the generator's bytes in place, which is enough because they
            // stay valid for this call.
            sqlite3_bind_text(st, column, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
            break;
        case Value::Kind::Blob:
            sqlite3_bind_blob(st, column, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
            break;
        case Value::Kind::DateTime: {
            if (dateCount == 16)
                throw std::logic_error("too many dates in one row");
            char *text = dates[dateCount++];
            formatDateTime(v.integer, text);
            sqlite3_bind_text(st, column, text, 19, SQLITE_STATIC);
            break;
        }
        }
    }
    const int rc = sqlite3_step(st);
    // The reset runs before the check, so the statement can be reused even after a failed insert.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(m_db, "cannot insert into " + std::string(table.name));
}

} // namespace norva::demodata
