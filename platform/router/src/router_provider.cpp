/*
 * Supplies the shared router through routerProvider, made by the installed builder or, when there
 * is none, from a default configuration.
 */
#include "dorvo/router/router_provider.h"

namespace dorvo::router {

namespace {

RouterBuilder &installedBuilder()
{
    // Constructed on first use, so a builder can be installed during static initialisation of
    // another file.
    static RouterBuilder builder;
    return builder;
}

}  // namespace

void installRouterBuilder(RouterBuilder builder) { installedBuilder() = std::move(builder); }

const state::Provider<std::shared_ptr<Router>> routerProvider(
    QStringLiteral("routerProvider"),
    [](state::Ref ref) -> std::shared_ptr<Router> {
        if (const RouterBuilder &builder = installedBuilder())
            return builder(std::move(ref));
        return std::make_shared<Router>(RouterConfig{});
    },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::router
