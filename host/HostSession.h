#pragma once

#include <QString>
#include <memory>

namespace norva::db {
class Database;
}

namespace norva::host {

// What the stand-in host hands the module: its session on the plant database and the
// parameters the module reads back at DBSync.
struct HostOptions
{
    QString database;     // a SQLite file or a postgresql://user@host:port/dbname URL
    int company = 1;      // the session's current company (DEFAULT COMPANY)
    int language = 1;     // 1 Portuguese, 2 Spanish, 3 English (LANGUAGE)
    bool modal = true;
    QString printFile;    // printing goes to this PDF file instead of a printer (PRINT FILE)
};

// The host's own connection to the plant database, set up as the ERP sets a user's session:
// role, date format, current company. The connection is a named QtSql connection; its name
// is the handle the module adopts.
class HostSession
{
public:
    static inline const QString connectionName = QStringLiteral("norva-host");

    explicit HostSession(const HostOptions &options);
    ~HostSession();

    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // The hand-over rows ("*BDE*" + parameter name), replacing any the module left unread.
    // Passwords are never among them: the module works through this session's connection.
    void writeHandOver();

private:
    void setUpSession();

    HostOptions m_options;
    std::unique_ptr<norva::db::Database> m_db;
};

} // namespace norva::host
