/*
 * Opens the plant database under a fixed QtSql connection name, choosing PostgreSQL or SQLite from
 * the form of the database text. It wraps that connection in a dialect-aware Database under the
 * NorvaHost alias and prepares the session with role, date settings and company. writeHandOver
 * then replaces the *BDE* rows of NORVA_SESSION that the module reads. Queries reach the
 * connection only through the alias, so setUpSession and writeHandOver need the constructor to
 * have adopted it first; the destructor undoes this in reverse order.
 */
#include "HostSession.h"

#include "PlantDatabasePostgres.h"
#include "PlantDatabaseSqlite.h"
#include "module/ConnectionSettings.h"
#include "platform/db/CredentialStore.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSqlDatabase>
#include <utility>
#include <vector>

namespace norva::host {

namespace {

const QString kAlias = QStringLiteral("NorvaHost");

} // namespace

HostSession::HostSession(const HostOptions &options) : m_options(options)
{
    if (norva::plantdb::pg::isPostgresUrl(options.database)) {
        const auto url = norva::plantdb::pg::parseUrl(options.database);
        QSqlDatabase db = norva::plantdb::pg::openServer(url, connectionName);
        // Only the registered named connection matters; the local handle is dropped here.
        Q_UNUSED(db);
    } else {
        norva::plantdb::openPlantDatabase(options.database, connectionName, norva::plantdb::OpenMode::MustExist);
    }
    // The host's statements go through the same dialect layer as the module's.
    m_db = std::make_unique<norva::db::Database>();
    // Every Query below is built with kAlias, so this name is what ties them to the adopted
    // connection.
    m_db->setDatabaseName(kAlias);
    m_db->adopt(connectionName);
    setUpSession();
}

HostSession::~HostSession()
{
    // The Database goes first, then the local handle is scoped so that no QSqlDatabase copy is
    // alive when removeDatabase runs, which Qt expects before it drops a connection.
    m_db.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void HostSession::setUpSession()
{
    norva::db::Query q(kAlias);
    const ConnectionSettings settings = ConnectionSettings::load();
    std::optional<QString> rolePassword;
    try {
        rolePassword = norva::db::CredentialStore().read(
            ConnectionSettings::rolePasswordKey(m_options.database, settings.roleName));
    } catch (const std::exception &) {
        // An unsafe credentials file is refused; the role then goes without a password.
    }
    // An empty statement means the dialect sets no role, so nothing runs; a missing password
    // becomes an empty string.
    const QString roleSql = m_db->dialect().setRoleStatement(settings.roleName, rolePassword.value_or(QString()));
    if (!roleSql.isEmpty()) {
        q.setSqlText(roleSql);
        q.execSql();
    }
    // The order is role first, then date settings, then the current company bound as an integer.
    q.setSqlText(QStringLiteral("BEGIN NORVA.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    q.setSqlText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:EMPRESA); END;"));
    q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(m_options.company);
    q.execSql();
}

void HostSession::writeHandOver()
{
    QString user;
    // SQLite databases carry no user, so USER NAME is written empty for them.
    if (norva::plantdb::pg::isPostgresUrl(m_options.database))
        user = norva::plantdb::pg::parseUrl(m_options.database).user;
    std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("SERVER NAME"), m_options.database},
        {QStringLiteral("USER NAME"), user},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(m_options.company)},
        {QStringLiteral("LANGUAGE"), QString::number(m_options.language)},
    };
    if (!m_options.printFile.isEmpty())
        rows.emplace_back(QStringLiteral("PRINT FILE"), m_options.printFile);

    norva::db::Query q(kAlias);
    // '*' is literal in LIKE, so this removes every row whose name starts with *BDE*, including
    // rows left from an earlier run.
    q.setSqlText(QStringLiteral("DELETE FROM NORVA.NORVA_SESSION WHERE NAME LIKE '*BDE*%'"));
    q.execSql();
    q.setSqlText(
        QStringLiteral("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NOME, :VALOR, :ORDEM)"));
    // ORDEM numbers the rows from 1 in list order, e.g. SERVER NAME gets 1 and PRINT FILE gets 5
    // when a print file is set.
    int ordem = 0;
    for (const auto &[name, value] : rows) {
        q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("*BDE*") + name);
        q.paramByName(QStringLiteral("VALOR")).setAsString(value);
        q.paramByName(QStringLiteral("ORDEM")).setAsInteger(++ordem);
        q.execSql();
    }
}

} // namespace norva::host
