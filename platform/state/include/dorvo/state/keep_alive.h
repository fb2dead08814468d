#pragma once

#include "dorvo/state/ref.h"

#include <chrono>

namespace dorvo::state {

/// Keeps the provider being built alive for `duration` from this call; afterwards it is disposed
/// as soon as nothing holds it. The timer stops when the build is replaced or the provider is
/// disposed earlier, so each build is kept for at least `duration`.
void keepProviderAlive(Ref &ref, std::chrono::milliseconds duration);

}  // namespace dorvo::state
