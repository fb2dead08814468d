#pragma once

#include "dorvo/shell/crash_reporting.h"

#include <dorvo/api/model/classes.h>
#include <dorvo/state/providers.h>

#include <memory>

namespace dorvo::shell {

/// The crash reporter the providers use (the process's one; tests override it).
extern const state::Provider<std::shared_ptr<CrashReporter>> crashReporterProvider;

/// The crash-reporting user of a user: id, e-mail and "first last" without outer blanks.
CrashUser crashUserOf(const api::UserDetailsDto &user);

}  // namespace dorvo::shell
