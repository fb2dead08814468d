// Placeholders until the host channels are built; each helper replaces its part and removes it
// from this file.
#include "dorvo/oidc/browser_session.h"
#include "dorvo/oidc/secure_store.h"

#include <stdexcept>

namespace dorvo::oidc {

std::shared_ptr<SecureStore> createChannelSecureStore()
{
    throw std::logic_error("The secure-storage channel is not built yet");
}

std::shared_ptr<BrowserSession> createChannelBrowserSession()
{
    throw std::logic_error("The web-authentication channel is not built yet");
}

}  // namespace dorvo::oidc
