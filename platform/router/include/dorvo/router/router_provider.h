#pragma once

#include "dorvo/router/router.h"

#include <dorvo/state/providers.h>

#include <functional>
#include <memory>

namespace dorvo::router {

/// Builds the app's router (its route table and guard live with the app shell, which installs
/// this builder at start).
using RouterBuilder = std::function<std::shared_ptr<Router>(state::Ref)>;

/// Installs the builder routerProvider uses from then on (call it before the first read).
void installRouterBuilder(RouterBuilder builder);

/// The app's router, built once and kept for the container's life. Without an installed
/// builder it has no routes, so every location shows the error page. Tests override it with a
/// router of their own.
extern const state::Provider<std::shared_ptr<Router>> routerProvider;

}  // namespace dorvo::router
