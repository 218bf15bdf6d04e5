/*
 * Opens the module's data module on the plant database named by the caller. The connection
 * initializer is registered first so it runs when the connection opens. For a postgres URL the
 * user comes from the URL and the passwords from the credentials store. The connection opens as
 * the constructor's last step.
 */
#include "PlantSession.h"

#include "PlantDatabaseSqlite.h"
#include "module/ConnectionSettings.h"
#include "module/U_Datamodule_Library.h"
#include "platform/db/CredentialStore.h"

#include <QUrl>

namespace norva::tools {

PlantSession::PlantSession(const QString &database)
{
    norva::db::Database::setConnectionInitializer(norva::plantdb::initializeConnection);
    m_dataModule = std::make_unique<TDataModule_Library>();
    QString user;
    QString password;
    if (database.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)) {
        user = QUrl(database).userName();
        // A password missing from the store becomes an empty string.
        password = norva::db::CredentialStore()
                       .read(ConnectionSettings::passwordKey(database, user))
                       .value_or(QString());
        const QString server = database;
        // The URL is captured by value; the store is read again for each role when the module
        // asks.
        m_dataModule->setRolePasswordSource([server](const QString &role) {
            return norva::db::CredentialStore()
                .read(ConnectionSettings::rolePasswordKey(server, role))
                .value_or(QString());
        });
    }
    m_dataModule->Database1.setParams(TDataModule_Library::designParams(database, user, password));
    m_dataModule->Database1.open();
}

// Defined here, where TDataModule_Library is complete, because the unique_ptr must delete it.
PlantSession::~PlantSession() = default;

} // namespace norva::tools
