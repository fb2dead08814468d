#pragma once

#include <dorvo/oidc/browser_session.h>
#include <dorvo/state/providers.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace dorvo::shell {

/// The session as the login screen uses it: the sign-in and the browser step it waits for.
class LoginSession {
public:
    virtual ~LoginSession() = default;
    /// Signs in with an optional login hint and an optional location to return to; settles with
    /// success, an error with its message, or a cancellation.
    virtual QCoro::Task<ui_kit::UiResult> login(std::optional<QString> email, std::optional<QString> redirectUrl) = 0;
    /// The browser step of the sign-in, or null when none is available.
    virtual oidc::BrowserSession *browserSession() const = 0;
};

/// The session of the login screen; tests override it with a fake.
extern const state::Provider<std::shared_ptr<LoginSession>> loginSessionProvider;

}  // namespace dorvo::shell
