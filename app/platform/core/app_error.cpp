/*
 * Builds the error with its text held as UTF-8 bytes for what() and as a QString.
 */
#include "platform/core/app_error.h"

AppError::AppError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}
