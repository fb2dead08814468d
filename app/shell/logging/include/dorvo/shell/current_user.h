#pragma once

#include "dorvo/shell/crash_reporting.h"

#include <dorvo/api/model/classes.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>

#include <memory>
#include <optional>

namespace dorvo::shell {

/// Who is signed in, as far as the shell's services need it. A stand-in until the session
/// notifier exists: the session sets the details on sign-in and clears them on sign-out.
class SignedInUserNotifier : public state::Notifier<std::optional<api::UserDetailsDto>> {
public:
    using Notifier::Notifier;
    /// Replaces the signed-in user's details (none: signed out).
    void setUserDetails(std::optional<api::UserDetailsDto> details) { setState(std::move(details)); }

protected:
    std::optional<api::UserDetailsDto> build() override { return std::nullopt; }
};

/// The session's signed-in user (stand-in for the session's provider).
extern const state::NotifierProvider<SignedInUserNotifier> signedInUserProvider;
/// The signed-in user's details, none while signed out; changes whenever the session's user does.
extern const state::Provider<std::optional<api::UserDetailsDto>> currentUserDetailsProvider;
/// The crash reporter the providers use (the process's one; tests override it).
extern const state::Provider<std::shared_ptr<CrashReporter>> crashReporterProvider;
/// True when a crash-reporting user has been set for the signed-in user, false while nobody is
/// signed in; recomputed whenever the user's details change.
extern const state::FutureProvider<bool> sentryAuthProvider;

/// The crash-reporting user of a user: id, e-mail and "first last" without outer blanks.
CrashUser crashUserOf(const api::UserDetailsDto &user);

}  // namespace dorvo::shell
