#pragma once

#include <QSqlDatabase>
#include <QString>
#include <stdexcept>

namespace norva::plantdb::pg {

// A failure to reach or set up a PostgreSQL plant database. what() is UTF-8 and never
// carries a password.
class PostgresPlantError : public std::runtime_error
{
public:
    explicit PostgresPlantError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Whether a --db or SERVER NAME value names a PostgreSQL server (postgresql:// or postgres://).
bool isPostgresUrl(const QString &text);

// The parts of postgresql://user@host:port/dbname. Throws PostgresPlantError when the text
// is no such URL or carries a password (passwords never go on a command line or in a URL).
struct ServerUrl
{
    QString user;
    QString host;
    int port = 5432;
    QString database;
    QString url; // as given
};
ServerUrl parseUrl(const QString &text);

// The key of the login password in the credentials store: "password:USER@URL".
QString passwordKey(const ServerUrl &url);

// Opens a QPSQL connection named connectionName to the URL's server, with the password from
// the credentials store. database, when given, replaces the URL's database. Nothing is left
// registered on failure.
QSqlDatabase openServer(const ServerUrl &url, const QString &connectionName, const QString &database = {});

enum class SchemaPart { Tables, Indexes, All };

// The statements of the plant: tables (with the schemas), then indexes, then the server
// objects and rights (part of Tables and All). Needs orafce in the database; creates it when
// the user may.
void createSchema(QSqlDatabase &db, SchemaPart part = SchemaPart::All);

// Sets the search path of the connection's database for later sessions (not copied when a
// database is made from a template) and of this session.
void configureDatabase(QSqlDatabase &db);

// Business tables, schema-qualified, in an order that respects references.
QStringList plantTableNames();

// Runs one statement; throws PostgresPlantError with the engine's text on failure.
void exec(QSqlDatabase &db, const QString &sql);
// Runs a script statement by statement (semicolons in strings, comments and dollar-quoted
// bodies are no ends).
void execScript(QSqlDatabase &db, const QString &sql);

} // namespace norva::plantdb::pg
