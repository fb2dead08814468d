#pragma once

#include "dorvo/shell/deployment_config.h"

#include <QString>

namespace dorvo::shell {

/// The built-in deployment values, fixed when the client is built.
struct AppConstants {
    /// The hosted service's record, used wherever no on-premise server is configured.
    static const DeploymentConfig &production();

    /// The development deployment's issuer URL; only the on-premise test compares with it.
    static QString developmentAuthIssuer();
    /// The development deployment's client id; only the on-premise test compares with it.
    static QString developmentAuthClientId();
    /// The development deployment's API base URL; only the on-premise test compares with it.
    static QString developmentApiBaseUrl();
};

}  // namespace dorvo::shell
