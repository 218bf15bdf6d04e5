/*
 * Sets up the module's shared connection and the session steps that run after it connects. The
 * constructor names the components and loads the server, user and role from ConnectionSettings. It
 * then reads the user password from the credential store and builds the connection's parameter
 * list. It also installs a role-password source that reads the store on demand, hooks
 * Database1AfterConnect and finally loads the localizer. Database1AfterConnect runs the role,
 * date-format and company statements in that order; SetEmpresa repeats only the company step.
 */
#include "U_Datamodule_Library.h"

#include "ConnectionSettings.h"
#include "platform/db/CredentialStore.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

// Stays null until the load sequence creates the instance.
TDataModule_Library *DataModule_Library = nullptr;

namespace {

// Database1 is given this name, and each Query here is created with it, so those statements run on
// Database1's connection.
const QString kAlias = QStringLiteral("Data_Base");

} // namespace

TDataModule_Library::TDataModule_Library(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setObjectName(QStringLiteral("Database1"));
    Database1.setDatabaseName(kAlias);
    Database1.setDriverName(QStringLiteral("ORACLE"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main.setCataloguePrefixes({QStringLiteral("norva"), QStringLiteral("qtbase")});

    const ConnectionSettings settings = ConnectionSettings::load();
    m_roleName = settings.roleName;
    QString password;
    // With no server configured the store is not read and the password stays empty. A missing
    // entry also yields empty, through value_or.
    if (!settings.serverName.isEmpty()) {
        try {
            password = norva::db::CredentialStore()
                           .read(ConnectionSettings::passwordKey(settings.serverName, settings.userName))
                           .value_or(QString());
        } catch (const std::exception &) {
            // An unsafe credentials file is refused; the connection then fails with its own
            // message when (and if) the module has to connect by itself.
        }
    }
    // The password read above ends up in the list's PASSWORD= entry.
    Database1.setParams(designParams(settings.serverName, settings.userName, password));
    const QString server = settings.serverName;
    // Role passwords are read at each connect, not now, for the server captured by value here.
    // Unlike the user password, a read failure inside this lambda is not caught and leaves through
    // Database1AfterConnect.
    m_rolePassword = [server](const QString &role) {
        return norva::db::CredentialStore().read(ConnectionSettings::rolePasswordKey(server, role)).value_or(QString());
    };
    // The hook captures this; Database1 is a member, so it cannot outlive the module that owns the
    // hook.
    Database1.setAfterConnect([this](norva::db::Database &sender) { Database1AfterConnect(sender); });
    // Runs last, once the connection is configured. A localizer failure is stored rather than
    // thrown, so it does not stop construction.
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // Detaches an adopted connection; the host's connection stays open.
    Database1.close();
}

QStringList TDataModule_Library::designParams(const QString &serverName, const QString &userName,
                                              const QString &password)
{
    // Each entry is NAME=value. Only the server, user and password entries vary; DEFAULT COMPANY=1
    // is the value Database1AfterConnect reads back as the company.
    return {
        QStringLiteral("SERVER NAME=") + serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + userName,
        QStringLiteral("PASSWORD=") + password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::localizerFilePath()
{
    // Looked for beside the executable, not in the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = localizerFilePath();
    // An absent file is not an error: the localizer stays inactive and localizerError stays empty.
    if (!QFileInfo::exists(path))
        return;
    try {
        cxLocalizer.loadFromFile(path);
        cxLocalizer.selectLanguage(1);
        // Installed only after loading and language selection succeed, and only then marked
        // active.
        QCoreApplication::installTranslator(&cxLocalizer);
        m_localizerActive = true;
    } catch (const std::exception &e) {
        // Any std::exception from the steps above is kept as text for the load sequence to report.
        m_localizerError = QString::fromUtf8(e.what());
    }
}

void TDataModule_Library::Database1AfterConnect(norva::db::Database &Sender)
{
    // One statement object for the three steps; freed on every path.
    norva::db::Query q(kAlias);

    // 1. The role. Its password is never part of an error text or a log.
    const QString rolePassword = m_rolePassword ? m_rolePassword(m_roleName) : QString();
    // The dialect supplies the role statement; an empty text means no role step, and it is
    // skipped.
    const QString roleSql = Sender.dialect().setRoleStatement(m_roleName, rolePassword);
    if (!roleSql.isEmpty()) {
        q.setSqlText(roleSql);
        try {
            q.execSql();
        } catch (const norva::db::DatabaseError &e) {
            QString msg = e.message();
            // Every occurrence of the password in the message is masked, and only the masked
            // message is carried by the new error.
            if (!rolePassword.isEmpty())
                msg.replace(rolePassword, QStringLiteral("****"));
            throw norva::db::DatabaseError(msg);
        }
    }

    // 2. Session date format.
    q.setSqlText(QStringLiteral("BEGIN NORVA.SET_NLS_PARAMETERS; END;"));
    // Failures of this step and the company step propagate as raised.
    q.execSql();

    // 3. The company: DEFAULT COMPANY of the connection that connected, 1 when missing or
    // not a number.
    double company = 1;
    if (Sender.hasParam(QStringLiteral("DEFAULT COMPANY"))) {
        bool ok = false;
        const QString text = Sender.param(QStringLiteral("DEFAULT COMPANY")).trimmed();
        // Tried in the current locale first, then in the C locale. With a comma-decimal locale,
        // '1,5' parses on the first try and '1.5' on the second. 'abc' fails both, and the company
        // stays 1.
        const double v = QLocale().toDouble(text, &ok);
        if (ok)
            company = v;
        else {
            const double c = QLocale::c().toDouble(text, &ok);
            if (ok)
                company = c;
        }
    }
    q.setSqlText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    // Bound as a floating value, as SetEmpresa also does.
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    // The same statement as the third after-connect step, for changing the company later in a
    // session; a fresh Query on the alias is used each call.
    norva::db::Query q(kAlias);
    q.setSqlText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}
