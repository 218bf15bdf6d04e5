#pragma once

#include <QString>
#include <optional>

namespace norva::db {

// Secrets of connections (database and role passwords). They are read from the system
// keychain when a desktop session offers one, and otherwise from a credentials file that only
// its owner may read (lines KEY=VALUE; the file is refused when group or others have any
// access). Secrets never go into clear-text settings, logs or messages.
class CredentialStore
{
public:
    explicit CredentialStore(QString service = QStringLiteral("norva-rastreabilidade"));

    // $NORVA_CREDENTIALS, else ~/.config/norva/credentials.
    static QString defaultFilePath();

    void setFilePath(const QString &path) { m_filePath = path; }
    QString filePath() const { return m_filePath; }
    // The keychain is tried only when a session bus exists; tests and headless runs skip it.
    void setUseKeychain(bool use) { m_useKeychain = use; }

    // The secret stored under key, or nothing. Throws DatabaseError when the credentials file
    // exists but is open to others.
    std::optional<QString> read(const QString &key) const;
    // Stores a secret: in the keychain when usable, else in the credentials file (created 0600).
    void write(const QString &key, const QString &secret) const;

private:
    std::optional<QString> readKeychain(const QString &key) const;
    bool writeKeychain(const QString &key, const QString &secret) const;
    std::optional<QString> readFile(const QString &key) const;
    void writeFile(const QString &key, const QString &secret) const;
    bool keychainUsable() const;

    QString m_service;
    QString m_filePath;
    bool m_useKeychain = true;
};

} // namespace norva::db
