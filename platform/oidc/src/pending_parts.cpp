// Placeholders until the identity client and the host channels are built; each helper replaces
// its part and removes it from this file.
#include "dorvo/oidc/browser_session.h"
#include "dorvo/oidc/secure_store.h"
#include "dorvo/oidc/user_manager.h"

namespace dorvo::oidc {

std::unique_ptr<UserManager> createUserManager(OidcConfig, std::shared_ptr<SecureStore>, std::shared_ptr<BrowserSession>)
{
    throw std::logic_error("The identity client is not built yet");
}

}  // namespace dorvo::oidc
