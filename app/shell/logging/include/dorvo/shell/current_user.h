#pragma once

#include "dorvo/shell/crash_reporting.h"

#include <dorvo/api/model/classes.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>

#include <memory>
#include <optional>

namespace dorvo::shell {

/// The parts of the session the shell's services read: the signed-in user's details and the
/// current access token. A token refresh replaces only the token.
struct SignedInSession {
    std::optional<api::UserDetailsDto> userDetails;
    std::optional<QString> accessToken;
    bool operator==(const SignedInSession &) const = default;
};

/// Who is signed in, as far as the shell's services need it. A stand-in until the session
/// notifier exists: the session sets the details on sign-in, replaces the token on each refresh
/// and clears both on sign-out.
class SignedInUserNotifier : public state::Notifier<SignedInSession> {
public:
    using Notifier::Notifier;
    /// Replaces the signed-in user's details (none: signed out, which also drops the token).
    void setUserDetails(std::optional<api::UserDetailsDto> details)
    {
        SignedInSession next = state();
        if (!details)
            next.accessToken.reset();
        next.userDetails = std::move(details);
        setState(std::move(next));
    }
    /// Replaces the access token (a refresh); the user's details stay.
    void setAccessToken(std::optional<QString> token)
    {
        SignedInSession next = state();
        next.accessToken = std::move(token);
        setState(std::move(next));
    }

protected:
    SignedInSession build() override { return {}; }
};

/// The signed-in user's details; it follows only that part of the session, so its readers hear
/// nothing of a token refresh. The operation renaming the user belongs to the settings screens.
class CurrentUserDetailsNotifier : public state::Notifier<std::optional<api::UserDetailsDto>> {
public:
    using Notifier::Notifier;

protected:
    std::optional<api::UserDetailsDto> build() override;
};

/// The session's signed-in user (stand-in for the session's provider).
extern const state::NotifierProvider<SignedInUserNotifier> signedInUserProvider;
/// The signed-in user's details, none while signed out; changes only when the user's details do.
extern const state::NotifierProvider<CurrentUserDetailsNotifier> currentUserDetailsProvider;
/// The signed-in user's id, none while signed out (the API client is rebuilt when it changes).
extern const state::Provider<std::optional<QString>> currentUserIdProvider;
/// The crash reporter the providers use (the process's one; tests override it).
extern const state::Provider<std::shared_ptr<CrashReporter>> crashReporterProvider;
/// True when a crash-reporting user has been set for the signed-in user, false while nobody is
/// signed in; recomputed whenever the user's details change.
extern const state::FutureProvider<bool> sentryAuthProvider;

/// The crash-reporting user of a user: id, e-mail and "first last" without outer blanks.
CrashUser crashUserOf(const api::UserDetailsDto &user);

}  // namespace dorvo::shell
