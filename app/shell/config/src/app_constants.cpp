/*
 * Turns the UTF-16 texts of the build settings into the production deployment record and three
 * single development values, which the settings compare against or fall back to.
 */
#include "dorvo/shell/app_constants.h"

#include "app_constants_values.h"

namespace dorvo::shell {

const DeploymentConfig &AppConstants::production()
{
    using namespace build_settings;
    // Built once, on the first call; later calls return the same object, so the reference stays
    // valid until the process exits.
    static const DeploymentConfig record(
        QString::fromUtf16(kProductionAuthClientId), QString::fromUtf16(kProductionAuthIssuer),
        QString::fromUtf16(kProductionApiBaseUrl), QString::fromUtf16(kProductionSentryDsn),
        QString::fromUtf16(kProductionPostHogApiKey), QString::fromUtf16(kProductionPostHogHost),
        QString::fromUtf16(kProductionStripePublishableKey));
    return record;
}

QString AppConstants::developmentAuthIssuer()
{
    return QString::fromUtf16(build_settings::kDevelopmentAuthIssuer);
}

QString AppConstants::developmentAuthClientId()
{
    return QString::fromUtf16(build_settings::kDevelopmentAuthClientId);
}

QString AppConstants::developmentApiBaseUrl()
{
    return QString::fromUtf16(build_settings::kDevelopmentApiBaseUrl);
}

}  // namespace dorvo::shell
