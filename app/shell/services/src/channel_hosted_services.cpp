#include "dorvo/shell/services/channel_hosted_services.h"

#include <dorvo/shell/crash_reporting.h>

namespace dorvo::shell {

namespace {

// A platform error is of no interest: the client stops talking to the service either way.
QCoro::Task<void> disableQuietly(std::shared_ptr<AnalyticsClient> analytics)
{
    try {
        co_await analytics->disable();
    } catch (...) {
    }
}

}  // namespace

ChannelHostedServices::ChannelHostedServices(std::shared_ptr<AnalyticsClient> analytics)
    : m_analytics(std::move(analytics))
{
}

void ChannelHostedServices::switchOff()
{
    if (m_analytics)
        (void)disableQuietly(m_analytics);
    closeAppCrashReporting();
}

}  // namespace dorvo::shell
