#include "dorvo/shell/login/login_session.h"

namespace dorvo::shell {

// Until the session is wired in, the login screen has nobody to sign in with.
const state::Provider<std::shared_ptr<LoginSession>> loginSessionProvider(
    QStringLiteral("loginSessionProvider"), [](state::Ref) -> std::shared_ptr<LoginSession> { return nullptr; },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
