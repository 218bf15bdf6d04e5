#include "PlantDatabasePostgres.h"

#include "platform/db/CredentialStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initPlantdbPgResources()
{
    Q_INIT_RESOURCE(plantdb_pg);
}

namespace norva::plantdb::pg {

namespace {

QString resourceText(const QString &name)
{
    // Registers the resource before every read, so callers need no setup call of their own.
    initPlantdbPgResources();
    QFile f(QStringLiteral(":/norva/plantdb-pg/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw PostgresPlantError(QStringLiteral("missing resource %1").arg(name));
    return QString::fromUtf8(f.readAll());
}

// The statements of an SQL script: split at semicolons outside strings, quoted names,
// comments and dollar-quoted bodies. QPSQL runs one statement per call.
QStringList splitScript(const QString &sql)
{
    QStringList out;
    QString current;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // Appends everything from i through the end marker, including the marker, and moves i past
        // it; without the marker it takes the rest of the text.
        auto copyUntil = [&](const QString &end, qsizetype from) {
            const qsizetype at = sql.indexOf(end, from);
            const qsizetype stop = at < 0 ? n : at + end.size();
            current += QStringView(sql).mid(i, stop - i);
            i = stop;
        };
        if (c == u'\'') {
            qsizetype k = i + 1;
            // A doubled quote is an escaped quote and is skipped as a pair. For 'it''s' the loop
            // jumps over '' and stops at the last quote; an unterminated string runs to the end,
            // where mid clamps at n and i becomes n + 1, ending the loop.
            while (k < n && !(sql[k] == u'\'' && (k + 1 >= n || sql[k + 1] != u'\'')))
                k += sql[k] == u'\'' ? 2 : 1;
            current += QStringView(sql).mid(i, qMin(n, k + 1) - i);
            i = k + 1;
        } else if (c == u'"') {
            copyUntil(QStringLiteral("\""), i + 1);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment runs to its newline, so a semicolon inside it ends nothing.
            copyUntil(QStringLiteral("\n"), i);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            copyUntil(QStringLiteral("*/"), i + 2);
        } else if (c == u'$') {
            // Reads a tag such as $fn$ or $$ and copies the body up to the identical closing tag;
            // "$1" has no second dollar, so only "$" is copied.
            qsizetype k = i + 1;
            while (k < n && (sql[k].isLetterOrNumber() || sql[k] == u'_'))
                ++k;
            if (k < n && sql[k] == u'$') {
                const QString tag = sql.mid(i, k - i + 1);
                copyUntil(tag, k + 1);
            } else {
                current += c;
                ++i;
            }
        } else if (c == u';') {
            // The semicolon itself is dropped, and empty statements such as ";;" yield nothing.
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // Keeps a final statement that has no closing semicolon.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString engineText(const QSqlError &e)
{
    const QString t = e.databaseText().trimmed();
    // Prefers the server's own message and falls back to the driver's text when the server gave
    // none.
    return t.isEmpty() ? e.driverText().trimmed() : t;
}

} // namespace

bool isPostgresUrl(const QString &text)
{
    // The scheme is matched without regard to case.
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ServerUrl parseUrl(const QString &text)
{
    if (!isPostgresUrl(text))
        throw PostgresPlantError(QStringLiteral("'%1' is not a postgresql://user@host:port/dbname URL").arg(text));
    const QUrl u(text, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        throw PostgresPlantError(QStringLiteral("'%1' is not a postgresql://user@host:port/dbname URL").arg(text));
    // Rejected outright so that a password never travels in a URL.
    if (!u.password().isEmpty())
        throw PostgresPlantError(
            QStringLiteral("the URL carries a password; keep it in the credentials store instead"));
    ServerUrl s;
    s.user = u.userName();
    s.host = u.host();
    // 5432 is used when the URL names no port.
    s.port = u.port(5432);
    // The path "/plant" yields "plant"; an empty path or "/a/b" fails the check below.
    s.database = u.path().mid(1);
    s.url = text;
    if (s.user.isEmpty() || s.database.isEmpty() || s.database.contains(u'/'))
        throw PostgresPlantError(QStringLiteral("'%1' needs a user and a database: postgresql://user@host:port/dbname")
                                     .arg(text));
    return s;
}

QString passwordKey(const ServerUrl &url)
{
    return QStringLiteral("password:%1@%2").arg(url.user, url.url);
}

QSqlDatabase openServer(const ServerUrl &url, const QString &connectionName, const QString &database)
{
    // With no stored password the connection is still tried, using an empty one.
    const QString password = norva::db::CredentialStore().read(passwordKey(url)).value_or(QString());
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(url.host);
        db.setPort(url.port);
        db.setDatabaseName(database.isEmpty() ? url.database : database);
        db.setUserName(url.user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (db.open()) {
            // The result is not checked; a failure here does not fail the open.
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
            return db;
        }
        why = engineText(db.lastError());
    }
    // Unregisters the name so that a later attempt can reuse connectionName.
    QSqlDatabase::removeDatabase(connectionName);
    throw PostgresPlantError(QStringLiteral("Cannot connect to %1: %2").arg(url.url, why));
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw PostgresPlantError(engineText(q.lastError()));
}

void execScript(QSqlDatabase &db, const QString &sql)
{
    for (const QString &statement : splitScript(sql)) {
        // A script's comments alone are no statement.
        QString code = statement;
        // Strips leading "--" lines only to test for content; the full statement, comments
        // included, is what runs.
        while (code.startsWith(QLatin1String("--"))) {
            const qsizetype eol = code.indexOf(u'\n');
            code = eol < 0 ? QString() : code.mid(eol + 1).trimmed();
        }
        if (code.isEmpty())
            continue;
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw PostgresPlantError(QStringLiteral("%1 in: %2").arg(engineText(q.lastError()), statement.left(200)));
    }
}

void createSchema(QSqlDatabase &db, SchemaPart part)
{
    const QString schema = resourceText(QStringLiteral("schema.sql"));
    // The marker must stand alone on its own line; the index part begins at the marker, which
    // execScript then skips as a comment.
    const qsizetype split = schema.indexOf(QLatin1String("\n-- @indexes\n"));
    if (split < 0)
        throw PostgresPlantError(QStringLiteral("schema.sql has no index part"));
    {
        QSqlQuery has(db);
        // The orafce check and creation run before the transaction, so a created extension stays
        // even if the schema later fails.
        if (!has.exec(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'orafce'")))
            throw PostgresPlantError(engineText(has.lastError()));
        if (!has.next()) {
            QSqlQuery create(db);
            if (!create.exec(QStringLiteral("CREATE EXTENSION orafce")))
                throw PostgresPlantError(
                    QStringLiteral("the database needs the extension orafce (CREATE EXTENSION orafce, as a "
                                   "superuser): %1")
                        .arg(engineText(create.lastError())));
        }
    }
    // All parts run in one transaction; any exception rolls back and is rethrown unchanged.
    if (!db.transaction())
        throw PostgresPlantError(engineText(db.lastError()));
    try {
        // Tables runs the tables and objects.sql, Indexes runs only the index part, and All runs
        // all three in that order.
        if (part != SchemaPart::Indexes) {
            execScript(db, schema.left(split));
            execScript(db, resourceText(QStringLiteral("objects.sql")));
        }
        if (part != SchemaPart::Tables)
            execScript(db, schema.mid(split));
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw PostgresPlantError(engineText(db.lastError()));
    // Runs after the commit and is skipped for an index-only run.
    if (part != SchemaPart::Indexes)
        configureDatabase(db);
}

void configureDatabase(QSqlDatabase &db)
{
    exec(db, QStringLiteral("SELECT norva.configure_database()"));
    // These SETs affect only this session: names resolve through the user's schema, public, then
    // oracle, and dates read day before month.
    exec(db, QStringLiteral("SET search_path = \"$user\", public, oracle"));
    exec(db, QStringLiteral("SET datestyle = 'ISO, DMY'"));
}

QStringList plantTableNames()
{
    // Only upper-case letters and underscores are matched, so a name with digits or lower case is
    // not listed; the order is the order in schema.sql.
    static const QRegularExpression re(QStringLiteral("CREATE TABLE ([A-Z_]+\\.[A-Z_]+)"));
    QStringList names;
    const QString schema = resourceText(QStringLiteral("schema.sql"));
    for (auto it = re.globalMatch(schema); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace norva::plantdb::pg
