/*
 * Reads the connection's server, user and role names from the settings store, and builds the
 * credential-store keys under which the user and role passwords are kept.
 */
#include "ConnectionSettings.h"

#include <QSettings>

ConnectionSettings ConnectionSettings::load()
{
    QSettings s(QStringLiteral("Norva"), QStringLiteral("Rastreabilidade"));
    s.beginGroup(QStringLiteral("Connection"));
    ConnectionSettings c;
    c.serverName = s.value(QStringLiteral("ServerName")).toString();
    c.userName = s.value(QStringLiteral("UserName")).toString();
    // Only the role has a default: passing the member's initial value keeps it when the entry is
    // missing, while a missing server or user name becomes empty.
    c.roleName = s.value(QStringLiteral("RoleName"), c.roleName).toString();
    return c;
}

QString ConnectionSettings::passwordKey(const QString &server, const QString &user)
{
    // Example: user APP on server DB1 gives password:APP@DB1. The role key differs only in its
    // prefix.
    return QStringLiteral("password:%1@%2").arg(user, server);
}

QString ConnectionSettings::rolePasswordKey(const QString &server, const QString &role)
{
    return QStringLiteral("role-password:%1@%2").arg(role, server);
}
