#pragma once

#include "SqlLexer.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <memory>
#include <vector>

class QSqlQuery;

namespace norva::db {

class Database;
class Query;

// A bind parameter of a query. The type it was set with decides how the value travels.
class Param
{
public:
    enum class Type { Unknown, Integer, Float, String, DateTime };

    explicit Param(QString name = {}) : m_name(std::move(name)) {}

    QString name() const { return m_name; }
    Type type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    void setAsInteger(qint64 v) { m_type = Type::Integer; m_value = v; }
    void setAsFloat(double v) { m_type = Type::Float; m_value = v; }
    void setAsString(const QString &v) { m_type = Type::String; m_value = v; }
    void setAsDateTime(const QDateTime &v) { m_type = Type::DateTime; m_value = v; }
    // Takes the type from the variant (a null variant binds NULL).
    void setValue(const QVariant &v);
    void clear() { m_value = QVariant(); }

private:
    QString m_name;
    Type m_type = Type::Unknown;
    QVariant m_value;
};

// Typed access to one column of the current row.
class Field
{
public:
    Field(const Query *query, int index) : m_query(query), m_index(index) {}

    QString name() const;
    int index() const { return m_index; }
    QVariant value() const;
    bool isNull() const;
    QString asString() const;   // empty for null
    double asFloat() const;     // 0 for null; throws DatabaseError when not a number
    qint64 asInteger() const;   // rounds a number; 0 for null; throws when not a number
    QDateTime asDateTime() const; // invalid for null
    // Text as a grid or report shows it: dates "dd/mm/yyyy" (plus the time when not midnight),
    // numbers with the regional separators and no grouping.
    QString displayText() const;

private:
    const Query *m_query;
    int m_index;
};

// The query component: SQL text as lines, :NAME / :1 parameters re-parsed whenever the text
// changes (bound values of names that remain are kept), open / exec / close, a client-side
// result set with navigation both ways and fields by name and index.
//
// Rows are fetched lazily from the engine as navigation reaches them, so the first rows are
// available before the last ones are read; recordCount() and last() read everything.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    explicit Query(const QString &databaseName, QObject *parent = nullptr);
    ~Query() override;

    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setDatabaseName(const QString &alias);
    QString databaseName() const { return m_databaseName; }

    // --- SQL text ---
    QStringList sql() const { return m_lines; }
    QString sqlText() const; // lines joined by "\n"
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text);
    void addSql(const QString &line);
    void clearSql();

    // --- parameters ---
    QStringList paramNames() const;
    int paramCount() const { return int(m_params.size()); }
    Param *findParam(const QString &name);
    Param &paramByName(const QString &name); // throws DatabaseError when missing

    // --- running ---
    void open();    // a statement returning rows
    int execSql();  // any statement; returns the rows affected (-1 when unknown)
    void close();
    bool isActive() const { return m_active; }

    // --- navigation ---
    bool first();
    bool last();
    bool next();   // false (and eof) when there is no next row
    bool prior();  // false (and bof) when there is no previous row
    bool moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    int recNo() const { return m_row; } // 0-based; -1 when empty
    int recordCount();                  // reads every remaining row

    // --- fields ---
    int fieldCount() const { return int(m_columns.size()); }
    QStringList fieldNames() const { return m_columns; }
    int fieldIndex(const QString &name) const; // -1 when missing
    Field field(int index) const;
    Field fieldByName(const QString &name) const; // throws DatabaseError when missing
    Field *findField(const QString &) = delete;   // use fieldIndex()

    // Value at any fetched row (used by item models); fetches up to that row.
    QVariant valueAt(int row, int column);
    // Local edit of the client-side result; nothing is written to the database.
    void setLocalValue(int row, int column, const QVariant &value);
    int fetchedRowCount() const { return fetchedEnd(); }
    bool allFetched() const { return m_fetchedAll; }
    bool fetchMore(int rows); // returns whether anything was added

    // One-way reading for exports and reports of any size: only the rows from the current one
    // on are kept, so memory stays flat; going back before the current row is refused.
    void setUnidirectional(bool on) { m_unidirectional = on; }
    bool isUnidirectional() const { return m_unidirectional; }

    // The statements as sent to the engine after the dialect's rewrite (for logs and tests).
    QStringList preparedStatements() const { return m_lastPrepared; }

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);

private:
    friend class Field;
    void reparse();
    Database &database() const;
    QVariant currentValue(int column) const;
    int runStatements(bool wantRows);
    void fetchUpTo(int row);
    void setRow(int row);
    int fetchedEnd() const { return m_first + int(m_rows.size()); }

    QString m_databaseName = QStringLiteral("Data_Base");
    QStringList m_lines;
    SqlTokens m_tokens;
    std::vector<Param> m_params;
    QStringList m_lastPrepared;

    bool m_active = false;
    std::unique_ptr<QSqlQuery> m_cursor; // open while rows remain to fetch
    QStringList m_columns;
    std::deque<std::vector<QVariant>> m_rows; // rows from m_first on
    int m_first = 0;
    bool m_unidirectional = false;
    bool m_fetchedAll = true;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    Database *m_registeredWith = nullptr;
};

} // namespace norva::db
