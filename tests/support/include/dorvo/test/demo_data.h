#pragma once

#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/identity_server.h"

namespace dorvo::test {

/// The demo company's data for `user`: "/users/me" (an active administrator), "/spaces/private",
/// "/spaces", "/users/me/groups", "/companies/me/users" and "/companies/me/groups" answer with it.
void seedDemoData(CoreApiBackend &api, const DemoUser &user);

/// Makes `api` accept exactly the access tokens that `identity` issued and that have not expired.
/// Both must live until the API's last request.
void acceptTokensOf(CoreApiBackend &api, const IdentityServer &identity);

}  // namespace dorvo::test
