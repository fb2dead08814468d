#pragma once

#include <dorvo/state/providers.h>

#include <QString>

namespace dorvo::knowledge {

/// The id of the signed-in user's personal space, "the root" of the knowledge browser. It
/// follows only the id of the session's personal space, and fails (a StateError on read) while
/// that space is not loaded; the session reports that failure as the app's connection error.
extern const state::Provider<QString> privateSpaceIdProvider;

}  // namespace dorvo::knowledge
