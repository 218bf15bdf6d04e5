/*
 * Runs SQL held as a list of lines with named parameters, and buffers the rows it reads from a
 * QSqlQuery cursor on demand. Every change to the SQL closes the query and reparses it, and
 * parameters whose names survive keep their values. open and execSql both go through
 * runStatements, which asks the database's dialect to rewrite the text into one or more
 * statements, turns named parameters into positional "?" and binds them in order, keeping a cursor
 * only for the last statement. Navigation fetches rows lazily through fetchUpTo, converting each
 * value with the dialect's fromEngine; rows are numbered absolutely, with m_first the number of
 * m_rows[0], and a unidirectional query drops the rows behind the current one. Field reads one
 * column of whatever row is current at the time of the call.
 */
#include "Query.h"

#include "Database.h"
#include "DatabaseError.h"

#include <QDate>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace norva::db {

namespace {

// A parameter bound as null keeps its declared type; Unknown and String both become string-typed
// nulls.
QVariant typedNull(Param::Type t)
{
    switch (t) {
    case Param::Type::Integer:
        return QVariant(QMetaType::fromType<qlonglong>());
    case Param::Type::Float:
        return QVariant(QMetaType::fromType<double>());
    case Param::Type::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

QString engineMessage(const QSqlError &e)
{
    // Prefers the server's text, then the driver's, then a fixed message.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// Bool counts as numeric, so asFloat returns 1.0 or 0.0 for it.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- Param

void Param::setValue(const QVariant &v)
{
    // Bool is stored as Integer. Every other type, including strings and an invalid QVariant,
    // falls to String, so after setValue the type is never Unknown.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        m_type = Type::Integer;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        m_type = Type::Float;
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        m_type = Type::DateTime;
        break;
    default:
        m_type = Type::String;
        break;
    }
    // A non-null QDate is kept as the QDateTime at its start of day, matching the DateTime type; a
    // null QDate is stored unchanged.
    m_value = (v.typeId() == QMetaType::QDate && !v.isNull()) ? QVariant(v.toDate().startOfDay()) : v;
}

// ---------------------------------------------------------------- Field

QString Field::name() const
{
    // QList::value returns an empty string for an index out of range.
    return m_query->m_columns.value(m_index);
}

QVariant Field::value() const
{
    // Reads the query's current row at call time, so a Field kept across navigation follows the
    // cursor.
    return m_query->currentValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    // Date-times and doubles take displayText's formatting; other types use QVariant::toString.
    if (v.typeId() == QMetaType::QDateTime)
        return displayText();
    if (v.typeId() == QMetaType::Double)
        return displayText();
    return v.toString();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (isNumeric(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                                .arg(v.toString(), name()));
    return d;
}

qint64 Field::asInteger() const
{
    // llround rounds half away from zero (2.5 gives 3, -2.5 gives -3), and values past 2^53 lose
    // precision because they pass through double.
    return qint64(std::llround(asFloat()));
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString();
    // Formats are tried in order and the first valid parse wins; "dd/MM/yyyy" text becomes
    // midnight of that day.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy",
                            "dd/MM/yyyy HH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    throw DatabaseError(QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(s, name()));
}

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows only its date.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // Uses the default locale's decimal separator, no grouping and 15 significant digits, so
        // 1234.5 shows as 1234.5 or 1234,5 depending on the locale.
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return loc.toString(v.toDouble(), 'g', 15);
    }
    default:
        return v.toString();
    }
}

// ---------------------------------------------------------------- Query

Query::Query(QObject *parent) : QObject(parent) {}

Query::Query(const QString &databaseName, QObject *parent) : QObject(parent), m_databaseName(databaseName)
{
}

Query::~Query()
{
    // close unregisters the query from its database and emits closed if it was active.
    close();
}

void Query::setDatabaseName(const QString &alias)
{
    // Closes first so that the cursor and the dataset registration never outlive a change of
    // database.
    close();
    m_databaseName = alias;
}

QString Query::sqlText() const
{
    return m_lines.join(u'\n');
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_lines = lines;
    reparse();
}

void Query::setSqlText(const QString &text)
{
    // Splitting on '\n' gives the lines that sqlText joins back.
    setSql(text.split(u'\n'));
}

void Query::addSql(const QString &line)
{
    close();
    m_lines.append(line);
    reparse();
}

void Query::clearSql()
{
    close();
    m_lines.clear();
    reparse();
}

void Query::reparse()
{
    // Parameters are rebuilt in the order parameterNames gives. findParam runs against the old
    // list before the move, so a parameter that keeps its name (compared case-insensitively) keeps
    // its value and type, and names no longer present are dropped.
    m_tokens = tokenizeSql(sqlText());
    std::vector<Param> params;
    for (const QString &name : parameterNames(m_tokens)) {
        Param *old = findParam(name);
        params.push_back(old ? *old : Param(name));
    }
    m_params = std::move(params);
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const Param &p : m_params)
        names << p.name();
    return names;
}

Param *Query::findParam(const QString &name)
{
    for (Param &p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    // Looked up case-insensitively through findParam.
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Database &Query::database() const
{
    // The database is looked up by name on every call, so an unknown alias fails only when the
    // query is used.
    Database *db = Database::find(m_databaseName);
    if (!db)
        throw DatabaseError(QStringLiteral("Unknown database: %1").arg(m_databaseName));
    return *db;
}

int Query::runStatements(bool wantRows)
{
    Database &db = database();
    QSqlDatabase conn = db.connection();
    const Dialect &dialect = db.dialect();
    // The dialect may split one text into several statements; each is prepared and run separately
    // on the same connection.
    const QStringList statements = dialect.rewrite(sqlText());
    m_lastPrepared.clear();
    int affected = -1;
    for (qsizetype s = 0; s < statements.size(); ++s) {
        const SqlTokens tokens = tokenizeSql(statements[s]);
        QString text;
        QStringList order;
        // Each parameter token becomes "?" and appends its name to order, so a name used twice is
        // bound twice.
        for (const SqlToken &t : tokens) {
            if (t.kind == SqlToken::Parameter) {
                text += u'?';
                order << t.parameterName();
            } else if (t.kind == SqlToken::DoubleColon) {
                text += u':';
            } else {
                text += t.text;
            }
        }
        m_lastPrepared << text;
        auto q = std::make_unique<QSqlQuery>(conn);
        // QPSQL streams a forward-only result row by row and loses it when another statement
        // runs on the connection before the last row was read; there the result is read whole.
        q->setForwardOnly(dialect.engine() != Dialect::Engine::Postgres);
        // Numeric columns arrive as double, which Field formats and converts.
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q->prepare(text))
            throw DatabaseError(engineMessage(q->lastError()), text);
        for (const QString &name : order) {
            const Param &p = paramByName(name);
            // A parameter that was never set is an error, whereas one set to null is bound as a
            // typed null.
            if (p.type() == Param::Type::Unknown && p.isNull())
                throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(name), text);
            q->addBindValue(p.isNull() ? typedNull(p.type()) : dialect.toEngine(p.value()));
        }
        if (!q->exec())
            throw DatabaseError(engineMessage(q->lastError()), text);
        // Only the last statement may supply rows; the earlier ones just run. If rows are wanted
        // and the last one is not a SELECT, it throws.
        const bool lastOne = s == statements.size() - 1;
        if (lastOne && wantRows) {
            if (!q->isSelect())
                throw DatabaseError(QStringLiteral("The statement returns no rows."), text);
            const QSqlRecord rec = q->record();
            m_columns.clear();
            for (int i = 0; i < rec.count(); ++i)
                m_columns << dialect.columnName(rec.fieldName(i));
            m_cursor = std::move(q);
            m_fetchedAll = false;
        } else {
            // Overwritten by each statement that returns no cursor, so execSql returns the last
            // such count, or -1 when there were no statements.
            affected = q->numRowsAffected();
        }
    }
    return affected;
}

void Query::open()
{
    close();
    Database &db = database();
    try {
        // On failure the partly built cursor state is cleared and the error rethrown, leaving the
        // query inactive and unregistered.
        runStatements(true);
    } catch (...) {
        m_cursor.reset();
        m_columns.clear();
        m_fetchedAll = true;
        throw;
    }
    m_active = true;
    m_registeredWith = &db;
    db.registerDataset(this);
    // Fetching the first row decides between an empty dataset (row -1) and row 0. A rewrite with
    // no statements leaves no cursor and gives an empty but open dataset.
    fetchUpTo(0);
    if (fetchedEnd() == 0) {
        m_row = -1;
        m_bof = m_eof = true;
    } else {
        m_row = 0;
        m_bof = true;
        m_eof = false;
    }
    emit opened();
}

int Query::execSql()
{
    close();
    return runStatements(false);
}

void Query::close()
{
    const bool wasActive = m_active;
    m_cursor.reset();
    m_rows.clear();
    m_first = 0;
    m_columns.clear();
    m_fetchedAll = true;
    m_row = -1;
    m_bof = m_eof = true;
    m_active = false;
    if (m_registeredWith) {
        m_registeredWith->unregisterDataset(this);
        m_registeredWith = nullptr;
    }
    if (wasActive)
        emit closed();
}

void Query::fetchUpTo(int row)
{
    // A negative row means fetch everything. The loop ends at the cursor's end or on an error, and
    // both mark the result fully fetched and drop the cursor before any throw.
    while (!m_fetchedAll && (row < 0 || fetchedEnd() <= row)) {
        if (!m_cursor || !m_cursor->next()) {
            if (m_cursor && m_cursor->lastError().isValid()) {
                const QString why = engineMessage(m_cursor->lastError());
                m_cursor.reset();
                m_fetchedAll = true;
                throw DatabaseError(why);
            }
            m_cursor.reset();
            m_fetchedAll = true;
            break;
        }
        // The dialect is looked up again for every row fetched.
        const Dialect &dialect = database().dialect();
        std::vector<QVariant> values;
        values.reserve(m_columns.size());
        for (int c = 0; c < int(m_columns.size()); ++c)
            values.push_back(dialect.fromEngine(m_cursor->value(c)));
        m_rows.push_back(std::move(values));
    }
}

bool Query::fetchMore(int rows)
{
    const int before = fetchedEnd();
    // Asks for rows up to before + rows - 1: with 10 buffered and rows = 5, it fetches through row
    // 14 and reports whether any row arrived.
    fetchUpTo(before + rows - 1);
    return fetchedEnd() > before;
}

void Query::setRow(int row)
{
    // A one-way query keeps only the rows from the current one on.
    if (m_unidirectional && row > m_first) {
        // qMin keeps the erase within the buffer. With m_first 0 and a move to row 3, three rows
        // are erased and m_first becomes 3.
        const int drop = qMin(row - m_first, int(m_rows.size()));
        m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
        m_first += drop;
    }
    if (row != m_row) {
        m_row = row;
        emit currentRowChanged(row);
    }
}

bool Query::first()
{
    // Once rows have been dropped, row 0 no longer exists in the buffer.
    if (m_unidirectional && m_first > 0)
        throw DatabaseError(QStringLiteral("A one-way query cannot go back to its first row."));
    fetchUpTo(0);
    m_bof = true;
    m_eof = fetchedEnd() == 0;
    setRow(m_eof ? -1 : 0);
    return !m_eof;
}

bool Query::last()
{
    // Fetches everything; bof stays set only when there are no rows, and an empty result leaves
    // the row at -1.
    fetchUpTo(-1);
    m_eof = true;
    m_bof = fetchedEnd() == 0;
    setRow(fetchedEnd() - 1);
    return fetchedEnd() > 0;
}

bool Query::next()
{
    // A result known to be empty ends at once, without touching the cursor.
    if (fetchedEnd() == 0 && m_fetchedAll) {
        m_eof = true;
        return false;
    }
    fetchUpTo(m_row + 1);
    if (m_row + 1 < fetchedEnd()) {
        setRow(m_row + 1);
        m_bof = false;
        m_eof = false;
        return true;
    }
    m_eof = true;
    return false;
}

bool Query::prior()
{
    // Cannot step behind m_first, so a unidirectional query never goes back.
    if (m_row > m_first) {
        setRow(m_row - 1);
        m_eof = false;
        m_bof = false;
        return true;
    }
    m_bof = true;
    return false;
}

bool Query::moveTo(int row)
{
    // Rows dropped by a unidirectional query are refused.
    if (row < m_first)
        return false;
    fetchUpTo(row);
    if (row >= fetchedEnd())
        return false;
    setRow(row);
    m_bof = row == 0;
    m_eof = false;
    return true;
}

bool Query::isEmpty()
{
    fetchUpTo(0);
    return fetchedEnd() == 0;
}

int Query::recordCount()
{
    // Reads the whole result to count it.
    fetchUpTo(-1);
    return fetchedEnd();
}

int Query::fieldIndex(const QString &name) const
{
    // The first column whose name matches case-insensitively wins.
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::field(int index) const
{
    if (index < 0 || index >= int(m_columns.size()))
        throw DatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

Field Query::fieldByName(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, i);
}

QVariant Query::currentValue(int column) const
{
    // Any row outside the buffer, including -1 on an empty result, reads as an invalid QVariant.
    if (m_row < m_first || m_row >= fetchedEnd())
        return QVariant();
    return m_rows[size_t(m_row - m_first)].at(size_t(column));
}

QVariant Query::valueAt(int row, int column)
{
    fetchUpTo(row);
    if (row < m_first || row >= fetchedEnd() || column < 0 || column >= int(m_columns.size()))
        return QVariant();
    return m_rows[size_t(row - m_first)][size_t(column)];
}

void Query::setLocalValue(int row, int column, const QVariant &value)
{
    fetchUpTo(row);
    if (row < m_first || row >= fetchedEnd() || column < 0 || column >= int(m_columns.size()))
        throw DatabaseError(QStringLiteral("No row %1, column %2 to edit").arg(row).arg(column));
    // Changes only the buffered row, not the database.
    m_rows[size_t(row - m_first)][size_t(column)] = value;
}

} // namespace norva::db
