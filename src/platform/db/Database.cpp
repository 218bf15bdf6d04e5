/*
 * Implements the connection component. Each Database adds itself to a process-wide list when built
 * and removes itself when destroyed, which lets find() resolve an alias in any case. open() reads
 * SERVER NAME, USER NAME and PASSWORD from the parameter lines and picks the QPSQL, QSQLITE or
 * QOCI driver. It then registers a QtSql connection under a name unique to this object, runs the
 * process-wide initializer, records the dialect, and only then runs the after-connect handler and
 * emits connected(). adopt() points at a connection the host already opened instead, and close()
 * and detach() close every registered Query before letting the connection go.
 */
#include "Database.h"

#include "DatabaseError.h"
#include "Query.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace norva::db {

namespace {

// A function-local static, so the list exists before the first Database is built whatever the
// order of static initialisation; it owns none of the objects it lists.
QList<Database *> &registry()
{
    // The alias table of the process: queries find their connection by name, as the
    // original component session did.
    static QList<Database *> all;
    return all;
}

// One initializer shared by every Database in the process; while it is empty, open() skips the
// step.
Database::ConnectionInitializer &initializerSlot()
{
    static Database::ConnectionInitializer init;
    return init;
}

// Used when the driver name does not say SQLite: "/srv/plant.db", "./x" and ":memory:" match,
// while a bare net service name such as "PLANTDB" does not and falls through to QOCI.
bool looksLikeSqliteFile(const QString &server)
{
    return server.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
           || server.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive)
           || server.endsWith(QLatin1String(".sqlite3"), Qt::CaseInsensitive)
           || server.startsWith(u'/') || server.startsWith(QLatin1String("./"))
           || server == QLatin1String(":memory:");
}

} // namespace

Database::Database(QObject *parent) : QObject(parent)
{
    registry().append(this);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
        // Never let a failing close escape a destructor; the connection is gone either way.
    }
    registry().removeAll(this);
}

void Database::setDatabaseName(const QString &alias)
{
    m_alias = alias;
}

// Linear scan in order of construction; when two objects share an alias, the one built first is
// returned.
Database *Database::find(const QString &alias)
{
    for (Database *db : registry())
        if (db->m_alias.compare(alias, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

// Refused while Own or Adopted, so the parameters of an open connection cannot change under it.
void Database::setParams(const QStringList &nameValueLines)
{
    if (isConnected())
        throw DatabaseError(QStringLiteral("Cannot change the parameters of an open database."));
    m_params = nameValueLines;
}

// Drops one trailing CR from each line so CRLF text gives the same lines, then removes trailing
// empty lines; "A=1\r\nB=2\r\n\r\n" becomes {"A=1", "B=2"}, while empty lines in the middle stay.
void Database::setParamsText(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setParams(lines);
}

// The key is trimmed and compared case-insensitively, and the value is everything after the first
// '=', untrimmed: " server name =x=y" yields "x=y" for "SERVER NAME". The first matching line
// wins, and a line without '=' matches on its whole text but yields empty.
QString Database::param(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return QString();
}

bool Database::hasParam(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        if ((eq < 0 ? line : line.left(eq)).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::setConnectionInitializer(ConnectionInitializer init)
{
    initializerSlot() = std::move(init);
}

const Database::ConnectionInitializer &Database::connectionInitializer()
{
    return initializerSlot();
}

// The alias plus this object's address in hex, so two live objects with the same alias never share
// a QtSql connection name.
QString Database::ownConnectionName() const
{
    return QStringLiteral("norva-own-%1-%2")
        .arg(m_alias)
        .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

void Database::setDialectFor(const QSqlDatabase &db)
{
    m_dialect = Dialect::forDriver(db.driverName());
}

void Database::open()
{
    // Already Own or Adopted: nothing is opened, so calling open() on an adopted object keeps the
    // host connection.
    if (isConnected())
        return;
    const QString server = param(QStringLiteral("SERVER NAME"));
    const QString user = param(QStringLiteral("USER NAME"));
    const QString password = param(QStringLiteral("PASSWORD"));
    const QString name = ownConnectionName();
    {
        QSqlDatabase db;
        // Host, port and database come from the URL ("/plant" gives "plant"); USER NAME overrides
        // the URL's user, and the password is taken only from PASSWORD.
        if (server.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
            || server.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
            const QUrl url(server);
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(url.host());
            if (url.port() > 0)
                db.setPort(url.port());
            db.setDatabaseName(url.path().mid(1));
            db.setUserName(user.isEmpty() ? url.userName() : user);
            db.setPassword(password);
        } else if (m_driver.contains(QLatin1String("SQLITE"), Qt::CaseInsensitive)
                   || looksLikeSqliteFile(server)) {
            // Never let the engine create an empty database in place of a missing one.
            if (server != QLatin1String(":memory:")) {
                const QFileInfo fi(server);
                if (!fi.exists())
                    throw DatabaseError(QStringLiteral("Database file not found: %1").arg(server));
                if (!fi.isFile() || !fi.isReadable())
                    throw DatabaseError(QStringLiteral("Database file cannot be read: %1").arg(server));
            }
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(server);
        } else {
            // Any other server name is handed to the Oracle driver as a net service name.
            db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), name);
            db.setDatabaseName(server);
            db.setUserName(user);
            db.setPassword(password);
        }
        // The error text is read before the handle is dropped, and the handle is reset before
        // removeDatabase so that no copy of the named connection is still alive when it is
        // removed.
        if (!db.isValid() || !db.open()) {
            const QString why = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            // A URL may carry a password of its own: never part of an error text.
            const QString shownServer = server.isEmpty()
                                            ? QStringLiteral("(no server name)")
                                            : server.contains(QLatin1String("://"))
                                                  ? QUrl(server).toDisplayString(QUrl::RemovePassword)
                                                  : server;
            throw DatabaseError(QStringLiteral("Cannot connect to %1: %2").arg(shownServer, why));
        }
        // If the initializer throws, the connection is closed and its name released before the
        // exception propagates; m_state is still NotConnected, so open() can be tried again.
        try {
            if (initializerSlot())
                initializerSlot()(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        setDialectFor(db);
    }
    // Set before the handler runs, so a query inside the handler reaches this connection through
    // connection() instead of re-entering open().
    m_state = State::Own;
    try {
        if (m_afterConnect)
            m_afterConnect(*this);
    } catch (...) {
        // close() also closes any dataset the handler opened and emits disconnected() before the
        // exception propagates.
        close();
        throw;
    }
    emit connected();
}

void Database::close()
{
    // Datasets go first in every state; when NotConnected, this is all that happens.
    closeDatasets();
    if (m_state == State::Own) {
        const QString name = ownConnectionName();
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        m_state = State::NotConnected;
        emit disconnected();
    } else if (m_state == State::Adopted) {
        detach();
    }
}

void Database::adopt(const QString &hostConnectionName)
{
    // The current connection is released before the checks, so a failed adopt leaves the object
    // NotConnected.
    if (m_state == State::Own)
        close();
    else if (m_state == State::Adopted)
        detach();
    if (!QSqlDatabase::contains(hostConnectionName))
        throw DatabaseError(QStringLiteral("No host connection named '%1'.").arg(hostConnectionName));
    QSqlDatabase db = QSqlDatabase::database(hostConnectionName, false);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The host connection '%1' is not open.").arg(hostConnectionName));
    // The dialect follows the host's driver; neither the initializer nor the after-connect handler
    // runs for an adopted connection.
    setDialectFor(db);
    m_adoptedName = hostConnectionName;
    m_state = State::Adopted;
    emit connected();
}

void Database::detach()
{
    if (m_state != State::Adopted)
        return;
    closeDatasets();
    m_adoptedName.clear();
    m_state = State::NotConnected;
    emit disconnected();
}

void Database::closeDatasets()
{
    // Closing unregisters, so work on a copy.
    const QList<Query *> open = m_datasets;
    for (Query *q : open)
        q->close();
    m_datasets.clear();
}

QSqlDatabase Database::connection()
{
    // Lazy opening: a query on an unopened alias triggers open(), and any DatabaseError from it
    // reaches the caller here.
    if (m_state == State::NotConnected)
        open();
    return QSqlDatabase::database(m_state == State::Adopted ? m_adoptedName : ownConnectionName(), false);
}

const Dialect &Database::dialect()
{
    // Connecting first makes the dialect match the live connection; m_dialect itself survives
    // close().
    if (!m_dialect || m_state == State::NotConnected)
        connection();
    return *m_dialect;
}

void Database::execute(const QString &sql)
{
    // Goes through a Query named by alias, not through this object directly; the Query is
    // destroyed on return.
    Query q(m_alias);
    q.setSqlText(sql);
    q.execSql();
}

void Database::registerDataset(Query *query)
{
    // Duplicates are ignored, so a Query that registers twice is closed once.
    if (!m_datasets.contains(query))
        m_datasets.append(query);
}

void Database::unregisterDataset(Query *query)
{
    m_datasets.removeAll(query);
}

} // namespace norva::db
