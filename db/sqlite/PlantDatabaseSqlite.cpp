/*
 * Opens the plant database file through QtSql's QSQLITE driver, builds its schema from a script
 * held as a Qt resource, and sets up the server side of each connection. openPlantDatabase checks
 * the file, opens it as a URI, and creates the schema only in a new database that has no tables.
 * It then calls initializeSqliteConnection, which resolves the raw sqlite3 handle and runs the
 * handle overload. That overload registers the server functions, creates the connection's TEMP
 * tables, and skips all of this when the marker function is already registered. Every failure is
 * raised as PlantDatabaseError, and a failed open also removes the named connection.
 */
#include "PlantDatabaseSqlite.h"

#include "SqliteFunctions_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource is registered from this
// file-scope function.
static void initPlantDbResources()
{
    Q_INIT_RESOURCE(plantdb);
}

namespace norva::plantdb {

namespace {

// Splits the schema script into tables and indexes. The newlines on both sides mean only a line
// that holds the marker alone matches.
constexpr auto indexMarker = "\n-- @indexes\n"; // a line of its own

struct StatementDeleter
{
    // Lets std::unique_ptr finalize a prepared statement on every return path.
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};

// Reads the whole schema script from the embedded resource on each call and throws when the
// program carries no such resource.
QString schemaText()
{
    initPlantDbResources();
    QFile file(QStringLiteral(":/norva/plantdb/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw PlantDatabaseError(QStringLiteral("The plant database schema is missing from the program."));
    return QString::fromUtf8(file.readAll());
}

// Splits a script into complete statements as SQLite itself sees them.
QStringList splitStatements(const QString &script)
{
    // Blank and "--" lines are skipped only between statements. Inside a statement they are kept,
    // and sqlite3_complete decides where the statement ends, so the semicolons inside a trigger's
    // BEGIN…END body do not split it.
    QStringList out;
    QString current;
    const QStringList lines = script.split(u'\n');
    for (const QString &line : lines) {
        if (current.isEmpty() && (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        current += line + u'\n';
        if (sqlite3_complete(current.toUtf8().constData())) {
            out << current.trimmed();
            current.clear();
        }
    }
    // Text left after the last complete statement, with no closing semicolon, is still returned as
    // a last statement.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// Runs one or more statements and throws PlantDatabaseError("what: message"). It prefers the text
// sqlite3_exec returns and falls back to the connection's message; sqlite3_free accepts a null
// pointer.
void exec(sqlite3 *db, const QByteArray &sql, const QString &what)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw PlantDatabaseError(QStringLiteral("%1: %2").arg(what, message));
    }
}

// Preparing a call to an unknown function fails, so a successful prepare proves that
// registerServerObjects already ran on this connection. The statement is never stepped.
bool alreadyInitialized(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, "SELECT NORVA_PLANTDB_VERSION()", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, StatementDeleter> st(raw);
    return rc == SQLITE_OK;
}

// Compares the first 16 bytes with SQLite's header string, including its closing NUL. A file that
// cannot be opened, or is shorter than 16 bytes, fails.
bool hasSqliteHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Returns -1 when the query cannot be prepared or stepped. openPlantDatabase reads that as a file
// that is not a SQLite database, which SQLite reports on the first read of the file.
int tableCount(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", -1, &raw,
                           nullptr) != SQLITE_OK) {
        // A failed prepare may still leave a statement behind; it is finalized before returning.
        sqlite3_finalize(raw);
        return -1;
    }
    std::unique_ptr<sqlite3_stmt, StatementDeleter> st(raw);
    return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : -1;
}

} // namespace

// message is converted to UTF-8 for what() and is also kept as a QString for message().
PlantDatabaseError::PlantDatabaseError(const QString &message, const QString &fileName)
    : std::runtime_error(message.toStdString()), m_message(message), m_fileName(fileName)
{
}

// QSQLITE exposes its connection as a QVariant that holds a sqlite3 pointer. A handle with any
// other type name, such as another driver's handle, yields nullptr.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

void initializeSqliteConnection(sqlite3 *db, const QString &sessionUser)
{
    if (!db)
        throw PlantDatabaseError(QStringLiteral("No SQLite connection to initialize."));
    // Makes repeated calls harmless: without this check a second call would register the functions
    // again and allocate a second state.
    if (alreadyInitialized(db))
        return;
    // From the next call on, the state is freed by the destructor attached to the marker function,
    // even when that registration fails.
    auto *state = new detail::ConnectionState; // owned by the connection from here on
    state->sessionUser = sessionUser.toStdString();
    try {
        detail::registerServerObjects(db, state);
        detail::registerOracleBuiltins(db, state);
    } catch (const std::exception &e) {
        throw PlantDatabaseError(QString::fromUtf8(e.what()));
    }
    // Waits up to 5000 ms for locks held by other connections instead of failing with SQLITE_BUSY
    // at once.
    sqlite3_busy_timeout(db, 5000);
    // TEMP objects exist only for this connection. The trigger rewrites a DATA value of the form
    // DD/MM/YYYY[ hh:mm:ss] as YYYY-MM-DD hh:mm:ss, the form parseStoredDate reads. It takes the
    // year from characters 7–10, the month from 4–5 and the day from 1–2. Text shorter than 19
    // characters gets 00:00:00 as its time.
    exec(db,
         "CREATE TEMP TABLE IF NOT EXISTS NORVA_SESSION ("
         " NAME TEXT, C_VALUE TEXT, N_VALUE NUMERIC);"
         "CREATE TEMP TABLE IF NOT EXISTS CLAUSULA_IN ("
         " CHAVE INTEGER, NUMERO NUMERIC, DATA DATE, CARACTER TEXT);"
         "CREATE INDEX IF NOT EXISTS temp.IX_CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE, NUMERO);"
         // Dates arrive as text in the session's format "dd/mm/yyyy[ hh:mm:ss]": the server
         // turns them into dates as stored, as it would convert them to a DATE column.
         "CREATE TEMP TRIGGER IF NOT EXISTS TG_CLAUSULA_IN_DATA AFTER INSERT ON CLAUSULA_IN"
         " WHEN NEW.DATA GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]*' BEGIN"
         " UPDATE CLAUSULA_IN SET DATA = substr(NEW.DATA, 7, 4) || '-' || substr(NEW.DATA, 4, 2) || '-'"
         " || substr(NEW.DATA, 1, 2) || ' ' || CASE WHEN length(NEW.DATA) >= 19 THEN substr(NEW.DATA, 12, 8)"
         " ELSE '00:00:00' END WHERE rowid = NEW.rowid; END;"
         "CREATE INDEX IF NOT EXISTS temp.IX_NORVA_SESSION_NAME ON NORVA_SESSION (NAME);",
         QStringLiteral("Cannot create the session tables"));
}

// Only QSQLITE connections get the server side. Other drivers are left untouched.
void initializeConnection(QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        initializeSqliteConnection(db);
}

void initializeSqliteConnection(QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!db.isOpen() || !handle)
        throw PlantDatabaseError(
            QStringLiteral("The connection \"%1\" is not an open SQLite connection.").arg(db.connectionName()),
            db.databaseName());
    // The connection's user name becomes the starting session user.
    initializeSqliteConnection(handle, db.userName());
}

QStringList schemaStatements(SchemaPart part)
{
    // Tables takes the text before the marker. Indexes takes the text from the marker on, where
    // the marker's own blank and comment lines are skipped by splitStatements.
    const QString text = schemaText();
    const qsizetype marker = text.indexOf(QLatin1String(indexMarker));
    switch (part) {
    case SchemaPart::Tables: return splitStatements(text.left(marker));
    case SchemaPart::Indexes: return splitStatements(text.mid(marker));
    case SchemaPart::All: break;
    }
    return splitStatements(text);
}

void createSchema(sqlite3 *db, SchemaPart part)
{
    // The savepoint makes the script all or nothing. Outside a transaction it opens one, and
    // inside one it nests, so a failure leaves the caller's own work in place.
    exec(db, "SAVEPOINT norva_schema", QStringLiteral("Cannot create the schema"));
    try {
        for (const QString &statement : schemaStatements(part))
            exec(db, statement.toUtf8(), QStringLiteral("Cannot create the schema"));
    } catch (...) {
        // Any exception, including one from schemaText, rolls back to the savepoint and releases
        // it before rethrowing, so no half-built schema stays behind.
        sqlite3_exec(db, "ROLLBACK TO norva_schema; RELEASE norva_schema", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db, "RELEASE norva_schema", QStringLiteral("Cannot create the schema"));
}

// This overload always creates both tables and indexes.
void createSchema(QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!db.isOpen() || !handle)
        throw PlantDatabaseError(QStringLiteral("The schema can only be created on an open SQLite connection."),
                                 db.databaseName());
    createSchema(handle, SchemaPart::All);
}

QStringList plantTableNames()
{
    QStringList names;
    // Only statements that begin exactly with "CREATE TABLE" count. The name is the third word
    // split on single spaces, so "CREATE TABLE EMPRESA (" gives EMPRESA.
    for (const QString &statement : schemaStatements(SchemaPart::Tables)) {
        if (!statement.startsWith(QLatin1String("CREATE TABLE")))
            continue;
        const QString name = statement.section(u' ', 2, 2).trimmed();
        if (name != QLatin1String("DUAL"))
            names << name;
    }
    return names;
}

QSqlDatabase openPlantDatabase(const QString &path, const QString &connectionName, OpenMode mode)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (mode == OpenMode::MustExist) {
        if (!info.exists())
            throw PlantDatabaseError(QStringLiteral("The plant database file \"%1\" does not exist.").arg(shown),
                                     path);
        if (!info.isFile() || !info.isReadable())
            throw PlantDatabaseError(QStringLiteral("The plant database file \"%1\" cannot be read.").arg(shown),
                                     path);
        if (!hasSqliteHeader(info.absoluteFilePath()))
            throw PlantDatabaseError(
                QStringLiteral("The file \"%1\" is not a SQLite database.").arg(shown), path);
    }

    // The URI gives mode=rw, which never creates the file, or mode=rwc, which does.
    // QSQLITE_OPEN_URI makes the driver read the name as a URI.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // As a URI with mode=rw SQLite never creates the file, even if it vanished since the check.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(mode == OpenMode::MustExist ? QStringLiteral("mode=rw") : QStringLiteral("mode=rwc"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));

    // Drops the local QSqlDatabase copy before removeDatabase so the connection is not still in
    // use when it is removed. It then throws, with the error naming path.
    auto fail = [&](const QString &message) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw PlantDatabaseError(message, path);
    };
    if (!db.open())
        fail(QStringLiteral("Cannot open the plant database \"%1\": %2").arg(shown, db.lastError().text()));
    try {
        sqlite3 *handle = sqliteHandle(db);
        if (tableCount(handle) < 0)
            fail(QStringLiteral("The file \"%1\" is not a SQLite database.").arg(shown));
        // Create only builds the schema when the database has no tables. An existing database is
        // opened as it is.
        if (mode == OpenMode::Create && tableCount(handle) == 0)
            createSchema(handle);
        initializeSqliteConnection(db);
    } catch (const PlantDatabaseError &e) {
        if (e.fileName() == path)
            throw;
        fail(e.message());
    }
    return db;
}

} // namespace norva::plantdb
