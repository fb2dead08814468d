#pragma once

#include "dorvo/shell/app_logger.h"

#include <dorvo/api/client/shell_services.h>

namespace dorvo::shell {

/// The API client's logger, written through the application logger.
class ApiLoggerAdapter final : public api::ApiLogger {
public:
    /// Writes to `logger` (the process's one by default).
    explicit ApiLoggerAdapter(AppLogger &logger = appLogger()) : m_logger(logger) {}

    void error(const QString &message, const std::exception *error = nullptr) override;

private:
    AppLogger &m_logger;
};

}  // namespace dorvo::shell
