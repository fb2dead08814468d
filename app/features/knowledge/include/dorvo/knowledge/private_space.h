#pragma once

#include <dorvo/state/providers.h>

#include <QString>

#include <optional>

namespace dorvo::knowledge {

/// The id of the signed-in user's personal space, none until it has been loaded. A stand-in
/// for the session's personal space, which will feed it once the session exists.
extern const state::Provider<std::optional<QString>> personalSpaceIdSourceProvider;

/// The id of the signed-in user's personal space, "the root" of the knowledge browser. Fails
/// (a StateError on read) while the personal space is not loaded.
extern const state::Provider<QString> privateSpaceIdProvider;

}  // namespace dorvo::knowledge
