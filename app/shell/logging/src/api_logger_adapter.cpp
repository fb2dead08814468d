/*
 * Passes API client errors to the application logger, with the exception as a LogError when given.
 */
#include "dorvo/shell/api_logger_adapter.h"

namespace dorvo::shell {

void ApiLoggerAdapter::error(const QString &message, const std::exception *error)
{
    if (error)
        m_logger.error(message, LogError(*error));
    else
        m_logger.error(message);
}

}  // namespace dorvo::shell
