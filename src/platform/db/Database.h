#pragma once

#include "Dialect.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>

namespace norva::db {

class Query;

// The connection component: a named connection (the alias every query names, in any case)
// that either adopts a connection the host opened in this process, or opens one of its own
// from its NAME=VALUE parameter list and then runs its after-connect handler.
//
// Parameters read when opening a connection of its own:
//   SERVER NAME  a SQLite file path, a postgresql://user@host:port/dbname URL, or (with the
//                ORACLE/QOCI driver) a net service name
//   USER NAME, PASSWORD  credentials (filled from the credentials store, never from code)
// The user is never prompted: the parameters are used as they stand.
class Database : public QObject
{
    Q_OBJECT
public:
    enum class State { NotConnected, Adopted, Own };

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The alias; lookups ignore case ("data_base" finds "Data_Base").
    void setDatabaseName(const QString &alias);
    QString databaseName() const { return m_alias; }
    static Database *find(const QString &alias);

    void setDriverName(const QString &driver) { m_driver = driver; }
    QString driverName() const { return m_driver; }

    QStringList params() const { return m_params; }
    // Only while not connected, as the original component required.
    void setParams(const QStringList &nameValueLines);
    void setParamsText(const QString &text);
    // Value of NAME (case-insensitive); empty when missing (see hasParam).
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;

    bool loginPrompt() const { return false; }

    // Runs after a connection of its own was opened (not after adopting one). An exception
    // thrown here leaves the connection closed and reaches whoever opened it.
    void setAfterConnect(std::function<void(Database &sender)> handler)
    {
        m_afterConnect = std::move(handler);
    }

    // Engine-specific set-up of every connection opened here (the SQLite stand-in registers
    // its server functions and session tables). Set once by the program that owns the engine.
    using ConnectionInitializer = std::function<void(QSqlDatabase &)>;
    static void setConnectionInitializer(ConnectionInitializer init);
    static const ConnectionInitializer &connectionInitializer();

    State state() const { return m_state; }
    bool isConnected() const { return m_state != State::NotConnected; }

    // Opens a connection of its own from the parameters, then runs the after-connect handler.
    void open();
    // Closes every dataset, then the connection; an adopted connection is only detached.
    void close();
    // Shares the host's QtSql connection of that name; never closes it.
    void adopt(const QString &hostConnectionName);
    void detach();
    QString adoptedConnectionName() const { return m_adoptedName; }

    void closeDatasets();

    // The live connection, opening one of its own when none is there yet.
    QSqlDatabase connection();
    const Dialect &dialect();

    // Statement helpers for code that needs no result (each statement object freed on return).
    void execute(const QString &sql);

    // Bookkeeping of the queries open on this connection (Query calls these).
    void registerDataset(Query *query);
    void unregisterDataset(Query *query);

signals:
    void connected();
    void disconnected();

private:
    QString ownConnectionName() const;
    void setDialectFor(const QSqlDatabase &db);

    QString m_alias;
    QString m_driver = QStringLiteral("ORACLE");
    QStringList m_params;
    State m_state = State::NotConnected;
    QString m_adoptedName;
    std::function<void(Database &)> m_afterConnect;
    std::unique_ptr<Dialect> m_dialect;
    QList<Query *> m_datasets;
};

} // namespace norva::db
