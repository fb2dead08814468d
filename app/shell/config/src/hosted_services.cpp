/*
 * Keeps one process-wide pointer to the hosted services and offers it through a provider; it is
 * null until it is set.
 */
#include "dorvo/shell/hosted_services.h"

namespace dorvo::shell {

namespace {

std::shared_ptr<HostedServices> &slot()
{
    static std::shared_ptr<HostedServices> services;
    return services;
}

}  // namespace

std::shared_ptr<HostedServices> appHostedServices()
{
    return slot();
}

void setAppHostedServices(std::shared_ptr<HostedServices> services)
{
    // A later call replaces the earlier pointer, and null empties the slot.
    slot() = std::move(services);
}

const state::Provider<std::shared_ptr<HostedServices>> hostedServicesProvider(
    QStringLiteral("hostedServicesProvider"), [](state::Ref) { return appHostedServices(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
