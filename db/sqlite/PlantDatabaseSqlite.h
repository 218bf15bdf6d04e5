#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <stdexcept>

struct sqlite3;

namespace norva::plantdb {

// A failure to open or set up the plant database. what() is UTF-8; fileName() names the
// database file when the failure concerns one.
class PlantDatabaseError : public std::runtime_error
{
public:
    explicit PlantDatabaseError(const QString &message, const QString &fileName = QString());

    QString message() const { return m_message; }
    QString fileName() const { return m_fileName; }

private:
    QString m_message;
    QString m_fileName;
};

enum class OpenMode {
    MustExist, // the file must already be a SQLite database; it is never created
    Create     // created when missing; the schema is created when the file has no tables
};

enum class SchemaPart { Tables, Indexes, All };

// The server side of one SQLite connection: registers the server functions, creates the
// connection's private TEMP tables NORVA_SESSION and CLAUSULA_IN, sets the busy timeout.
// The session user starts as the connection's user name. Calling it again on the same
// connection does nothing. Throws PlantDatabaseError when the connection is not an open
// QSQLITE connection.
void initializeSqliteConnection(QSqlDatabase &db);
// The set-up of any connection the module opens by itself: the SQLite stand-in's server side
// on a SQLite connection, nothing on other engines (they carry their objects in the server).
// Meant for norva::db::Database::setConnectionInitializer.
void initializeConnection(QSqlDatabase &db);
// The same for a connection opened with the SQLite library directly.
void initializeSqliteConnection(sqlite3 *db, const QString &sessionUser = QString());

// The raw handle behind an open QSQLITE connection (nullptr for any other driver).
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// The schema statements of the plant database, in execution order.
QStringList schemaStatements(SchemaPart part = SchemaPart::All);

// Creates every table, index and the one-row DUAL in an empty database (one transaction).
void createSchema(QSqlDatabase &db);
void createSchema(sqlite3 *db, SchemaPart part = SchemaPart::All);

// Business tables of the plant database (bare names, as in the file).
QStringList plantTableNames();

// Opens the plant database file as a named QSQLITE connection and initializes it. With
// MustExist a missing, unreadable or non-SQLite file raises PlantDatabaseError naming the
// file, and nothing is created in its place. The connection is removed again on failure.
QSqlDatabase openPlantDatabase(const QString &path, const QString &connectionName,
                               OpenMode mode = OpenMode::MustExist);

} // namespace norva::plantdb
