#pragma once

#include "dorvo/shell/services/analytics_client.h"

#include <dorvo/shell/hosted_services.h>

#include <memory>

namespace dorvo::shell {

/// The hosted services over their plugins: analytics through its client, crash reporting through
/// the process's crash reporter.
class ChannelHostedServices final : public HostedServices {
public:
    explicit ChannelHostedServices(std::shared_ptr<AnalyticsClient> analytics);

    void switchOff() override;

private:
    std::shared_ptr<AnalyticsClient> m_analytics;
};

}  // namespace dorvo::shell
