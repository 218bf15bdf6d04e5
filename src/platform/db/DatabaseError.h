#pragma once

#include <QString>
#include <stdexcept>

namespace norva::db {

// A failure of the database layer or of the engine. what() carries the message as UTF-8,
// message() the same text as a QString; the engine's own text is kept as it was reported.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, const QString &statement = QString());

    QString message() const { return m_message; }
    // The statement the engine refused, when there was one (for logs, never for users).
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

} // namespace norva::db
