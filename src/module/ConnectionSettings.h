#pragma once

#include <QString>
#include <QStringList>

// Where a connection of the module's own comes from: server, user and role names from the
// settings (QSettings "Norva"/"Rastreabilidade", group "Connection"), passwords from the
// credentials store. Nothing here is built into the module.
struct ConnectionSettings
{
    QString serverName;
    QString userName;
    QString roleName = QStringLiteral("NORVA_USER");

    static ConnectionSettings load();

    // Keys of the credentials store.
    static QString passwordKey(const QString &server, const QString &user);
    static QString rolePasswordKey(const QString &server, const QString &role);
};
