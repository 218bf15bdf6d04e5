/*
 * Stores named secrets for a service. It prefers the system keychain through QtKeychain when that
 * is built in and a session bus is present, and otherwise uses a key=value file at
 * NORVA_CREDENTIALS or ~/.config/norva/credentials. read and write try the keychain first and fall
 * back to the file. Keychain jobs run synchronously by spinning a local event loop until they
 * finish. The file must belong to the effective user and carry no group or other permission bits,
 * which is checked on each read and before each rewrite; writes replace the key's line through
 * QSaveFile with owner-only permissions.
 */
#include "CredentialStore.h"

#include "DatabaseError.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef NORVA_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

#include <sys/stat.h>
#include <unistd.h>

namespace norva::db {

CredentialStore::CredentialStore(QString service)
    : m_service(std::move(service)), m_filePath(defaultFilePath())
{
}

QString CredentialStore::defaultFilePath()
{
    const QString env = qEnvironmentVariable("NORVA_CREDENTIALS");
    if (!env.isEmpty())
        return env;
    return QDir::homePath() + QStringLiteral("/.config/norva/credentials");
}

bool CredentialStore::keychainUsable() const
{
#ifdef NORVA_HAVE_KEYCHAIN
    // The keychain needs a running application for the event loop, a D-Bus session address and no
    // NORVA_NO_KEYCHAIN opt-out, besides the per-instance m_useKeychain switch.
    return m_useKeychain && QCoreApplication::instance()
           && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
           && qEnvironmentVariableIsEmpty("NORVA_NO_KEYCHAIN");
#else
    return false;
#endif
}

std::optional<QString> CredentialStore::read(const QString &key) const
{
    if (keychainUsable()) {
        // A keychain miss or error falls through to the file, so a secret stored only in the file
        // is still found.
        if (auto v = readKeychain(key))
            return v;
    }
    return readFile(key);
}

void CredentialStore::write(const QString &key, const QString &secret) const
{
    // A failed keychain write falls back to the file instead of losing the secret.
    if (keychainUsable() && writeKeychain(key, secret))
        return;
    writeFile(key, secret);
}

std::optional<QString> CredentialStore::readKeychain(const QString &key) const
{
#ifdef NORVA_HAVE_KEYCHAIN
    QKeychain::ReadPasswordJob job(m_service);
    // Auto-delete is off because the job lives on the stack; the local loop blocks until finished
    // fires.
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error() == QKeychain::NoError)
        return job.textData();
#else
    Q_UNUSED(key)
#endif
    return std::nullopt;
}

bool CredentialStore::writeKeychain(const QString &key, const QString &secret) const
{
#ifdef NORVA_HAVE_KEYCHAIN
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(secret);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
#else
    Q_UNUSED(key)
    Q_UNUSED(secret)
    return false;
#endif
}

std::optional<QString> CredentialStore::readFile(const QString &key) const
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_filePath);
    // A missing file is not an error; it reads as no secret.
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    // A different owner than the effective user, or any group or other bit, throws before reading:
    // mode 640 fails and 600 passes.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_uid != ::geteuid())
        throw DatabaseError(QStringLiteral("The credentials file %1 must belong to you and be readable "
                                           "only by you (chmod 600).")
                                .arg(m_filePath));
    QFile f(m_filePath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DatabaseError(QStringLiteral("Cannot read the credentials file %1.").arg(m_filePath));
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The first matching line wins. The key is compared trimmed, and everything after the
        // first '=' is the value, so "user = a=b" read for key "user" gives " a=b".
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1);
    }
    return std::nullopt;
}

void CredentialStore::writeFile(const QString &key, const QString &secret) const
{
    // Keeps the one-line format: a line break would split the entry, and an '=' in the key would
    // move the separator.
    if (secret.contains(u'\n') || key.contains(u'=') || key.contains(u'\n'))
        throw DatabaseError(QStringLiteral("A credential cannot hold a line break."));
    QStringList lines;
    {
        QFile f(m_filePath);
        if (f.exists()) {
            readFile(key); // refuses a file open to others before rewriting it
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                throw DatabaseError(QStringLiteral("Cannot read the credentials file %1.").arg(m_filePath));
            for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const qsizetype eq = l.indexOf(u'=');
                // Blank lines and every earlier line for this key are dropped; comments and other
                // keys keep their order, and the new line goes at the end.
                if (!l.isEmpty() && !(eq > 0 && l.left(eq).trimmed() == key))
                    lines << l;
            }
        }
    }
    lines << key + u'=' + secret;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // With umask 077, any file created here is owner-only from the start, before setPermissions;
    // the previous mask is restored whatever the outcome.
    const mode_t old = ::umask(077);
    QSaveFile out(m_filePath);
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failure
    // leaves the old file intact.
    const bool ok = out.open(QIODevice::WriteOnly | QIODevice::Text)
                    && out.write((lines.join(u'\n') + u'\n').toUtf8()) >= 0
                    && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && out.commit();
    ::umask(old);
    if (!ok)
        throw DatabaseError(QStringLiteral("Cannot write the credentials file %1.").arg(m_filePath));
}

} // namespace norva::db
