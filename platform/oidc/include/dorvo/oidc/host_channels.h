#pragma once

#include "dorvo/oidc/browser_session.h"
#include "dorvo/oidc/secure_store.h"

#include <memory>

namespace dorvo::engine {
class BinaryMessenger;
}

namespace dorvo::oidc {

/// Installs App's end of the engine's channels for the host's secure storage, browser step and
/// incoming links (App's entry point does, once). The factories without a messenger use it.
void setHostMessenger(engine::BinaryMessenger *messenger);
/// App's end of the engine's channels, null until installed (or once the engine is gone).
engine::BinaryMessenger *hostMessenger();

/// The secure store over the secure-storage channel on `messenger`. Its calls throw
/// std::runtime_error when the host answers with an error or the channel is closed.
std::shared_ptr<SecureStore> createChannelSecureStore(engine::BinaryMessenger *messenger);
/// The browser step over the web-authentication channel on `messenger`.
std::shared_ptr<BrowserSession> createChannelBrowserSession(engine::BinaryMessenger *messenger);

}  // namespace dorvo::oidc
