/*
 * Builds the exception, giving what() the message as UTF-8 and keeping the QString message and the
 * refused statement.
 */
#include "DatabaseError.h"

namespace norva::db {

DatabaseError::DatabaseError(const QString &message, const QString &statement)
    : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement)
{
}

} // namespace norva::db
