#pragma once

#include <dorvo/state/providers.h>

#include <memory>

namespace dorvo::shell {

/// The maker's hosted services that watch the client: analytics and crash reporting. An
/// on-premise configuration switches them off for the rest of the run; the next start decides anew.
class HostedServices {
public:
    virtual ~HostedServices() = default;
    /// Disables analytics and closes crash reporting; both are started here and not awaited,
    /// and their failures are not reported.
    virtual void switchOff() = 0;
};

/// The process's hosted services, installed by App's entry; null before (nothing was started then).
std::shared_ptr<HostedServices> appHostedServices();
/// Installs the process's hosted services (null: none).
void setAppHostedServices(std::shared_ptr<HostedServices> services);

/// The hosted services the settings switch off: the process's ones; tests override it with a fake.
extern const state::Provider<std::shared_ptr<HostedServices>> hostedServicesProvider;

}  // namespace dorvo::shell
