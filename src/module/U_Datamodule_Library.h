#pragma once

#include "platform/db/Database.h"
#include "platform/i18n/LanguageDispatcher.h"

#include <QObject>
#include <QString>
#include <functional>

// The module's shared non-visual container: the connection every query runs on (alias
// "Data_Base"), and the steps that prepare a session the module opens by itself.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *owner = nullptr);
    ~TDataModule_Library() override;

    norva::db::Database Database1;
    norva::i18n::LanguageDispatcher siLangDispatcher_Main;
    norva::i18n::Localizer cxLocalizer;

    // Makes the given company the session's current company.
    void SetEmpresa(double codigo_empresa);

    // Role password source for the after-connect steps (the credentials store by default;
    // tests replace it). Returns an empty text when none is stored.
    void setRolePasswordSource(std::function<QString(const QString &role)> source)
    {
        m_rolePassword = std::move(source);
    }
    QString roleName() const { return m_roleName; }
    void setRoleName(const QString &role) { m_roleName = role; }

    // The design parameter list (used only when the module connects by itself).
    static QStringList designParams(const QString &serverName, const QString &userName,
                                    const QString &password);

    // Path of the localizer file looked for beside the host's executable.
    static QString localizerFilePath();
    bool localizerActive() const { return m_localizerActive; }
    // Why the localizer file could not be loaded (empty when it loaded or was absent); the
    // load sequence reports it through the application's error display.
    QString localizerError() const { return m_localizerError; }

    void Database1AfterConnect(norva::db::Database &Sender);

private:
    void DataModuleCreate();

    QString m_roleName = QStringLiteral("NORVA_USER");
    std::function<QString(const QString &)> m_rolePassword;
    bool m_localizerActive = false;
    QString m_localizerError;
};

// The module-wide instance (created by the load sequence, destroyed by LibExit).
extern TDataModule_Library *DataModule_Library;
