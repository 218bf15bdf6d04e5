/*
 * Buffers generated rows as SQL literal text per table and sends them to PostgreSQL as multi-row
 * INSERT statements, all inside the transaction the constructor opens. row() renders each value
 * through literal() and appends the row to its table's Pending entry. Once batchRows rows are held
 * across all tables, flush() runs one statement per non-empty table, in the order given at
 * construction. commit() flushes the rest and commits, and a sink destroyed before that rolls
 * back.
 */
#include "PostgresRowSink.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace norva::demodata {

namespace {

// Uses the server's message, and falls back to the driver's text when the server gave none.
[[noreturn]] void fail(const QString &what, const QSqlError &e)
{
    const QString t = e.databaseText().trimmed().isEmpty() ? e.driverText() : e.databaseText();
    throw std::runtime_error((what + QStringLiteral(": ") + t.trimmed()).toStdString());
}

} // namespace

PostgresRowSink::PostgresRowSink(QSqlDatabase db, const QStringList &qualifiedTables, int batchRows)
    : m_db(std::move(db)), m_batchRows(batchRows)
{
    for (int i = 0; i < qualifiedTables.size(); ++i) {
        const QString &q = qualifiedTables[i];
        // The key is the upper-cased text after the first dot, so "plant.Box" gives "BOX". A name
        // with no dot makes indexOf return -1, and mid(0) keeps the whole name.
        const std::string bare = q.mid(q.indexOf(u'.') + 1).toUpper().toStdString();
        m_qualified[bare] = q;
        m_order[bare] = i;
    }
    // There is one Pending per table index, so flush() walks the tables in the order they were
    // given.
    m_pending.resize(size_t(qualifiedTables.size()));
    if (!m_db.transaction())
        fail(QStringLiteral("cannot start the load"), m_db.lastError());
    m_open = true;
}

PostgresRowSink::~PostgresRowSink()
{
    // Only an open, uncommitted load is rolled back, because commit() clears m_open.
    if (m_open)
        m_db.rollback();
}

QString PostgresRowSink::literal(const Value &v) const
{
    switch (v.kind) {
    case Value::Kind::Null:
        return QStringLiteral("NULL");
    case Value::Kind::Integer:
        return QString::number(v.integer);
    case Value::Kind::Real:
        // NaN and infinity have no SQL numeric literal, so they are refused instead of being
        // written.
        if (!std::isfinite(v.real))
            throw std::invalid_argument("a number that is not finite");
        // The shortest text that reads back as the same double: the value SQLite stores.
        return QString::number(v.real, 'g', QLocale::FloatingPointShortest);
    // Becomes a quoted 'YYYY-MM-DD HH:MM:SS' literal from the 19 characters that formatDateTime
    // writes.
    case Value::Kind::DateTime: {
        char text[20];
        formatDateTime(v.integer, text);
        return QStringLiteral("'%1'").arg(QLatin1String(text, 19));
    }
    // The driver's formatValue does the quoting and escaping of the text.
    case Value::Kind::Text: {
        QSqlField f(QStringLiteral("v"), QMetaType::fromType<QString>());
        f.setValue(QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size())));
        return m_db.driver()->formatValue(f);
    }
    case Value::Kind::Blob: {
        QSqlField f(QStringLiteral("v"), QMetaType::fromType<QByteArray>());
        f.setValue(QByteArray(v.bytes.data(), qsizetype(v.bytes.size())));
        return m_db.driver()->formatValue(f);
    }
    }
    // Reached only when kind holds a value outside the enum.
    return QStringLiteral("NULL");
}

void PostgresRowSink::row(const TableLayout &table, std::span<const Value> values)
{
    if (!m_open)
        throw std::logic_error("rows after commit");
    if (values.size() != table.columns.size())
        throw std::logic_error("row of " + std::string(table.name) + " has the wrong number of values");
    // Upper-casing here matches the keys built in the constructor, so table names match whatever
    // their case.
    const std::string bare = QString::fromUtf8(table.name.data(), qsizetype(table.name.size())).toUpper().toStdString();
    const auto order = m_order.find(bare);
    if (order == m_order.end())
        throw std::logic_error("no table " + bare + " in the PostgreSQL plant");
    Pending &p = m_pending[size_t(order->second)];
    // The INSERT head is built once, from the first row's layout, and reused for every batch of
    // that table.
    if (p.insertHead.isEmpty()) {
        QStringList columns;
        for (std::string_view c : table.columns)
            columns << QString::fromUtf8(c.data(), qsizetype(c.size()));
        p.insertHead = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_qualified[bare], columns.join(u','));
    }
    if (p.rows > 0)
        p.values += u',';
    p.values += u'(';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            p.values += u',';
        p.values += literal(values[i]);
    }
    p.values += u')';
    ++p.rows;
    // The count spans all tables, so a batch holds at most batchRows rows in total. A batchRows of
    // zero or less flushes after every row.
    if (++m_pendingRows >= m_batchRows)
        flush();
}

void PostgresRowSink::flush()
{
    for (Pending &p : m_pending) {
        if (p.rows == 0)
            continue;
        QSqlQuery q(m_db);
        // On failure this throws with the buffered text still pending, and the destructor then
        // rolls back the open transaction.
        if (!q.exec(p.insertHead + p.values))
            fail(QStringLiteral("cannot insert into the plant"), q.lastError());
        p.values.clear();
        p.rows = 0;
    }
    m_pendingRows = 0;
}

void PostgresRowSink::commit()
{
    if (!m_open)
        return;
    // Writes the last partial batch before ending the transaction.
    flush();
    if (!m_db.commit())
        fail(QStringLiteral("cannot commit the load"), m_db.lastError());
    m_open = false;
}

} // namespace norva::demodata
