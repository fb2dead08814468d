#pragma once

// The demo company's records as the core API writes them, shared by the pieces of the demo data.

#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/identity_server.h"

#include <nlohmann/json.hpp>

namespace dorvo::test::demo {

using Json = nlohmann::ordered_json;

inline constexpr const char *kCompanyId = "c0a80101-0000-4000-8000-000000000001";
inline constexpr const char *kPrivateSpaceId = "5b1e7c2d-0000-4000-8000-000000000010";
inline constexpr const char *kTeamSpaceId = "5b1e7c2d-0000-4000-8000-000000000011";
inline constexpr const char *kHandbookSpaceId = "5b1e7c2d-0000-4000-8000-000000000012";
inline constexpr const char *kGroupId = "9d4f2a6b-0000-4000-8000-000000000020";

/// The user as a `UserDto`: an active administrator who reaches the two team spaces.
Json userDto(const DemoUser &user);
/// The one group, "Everyone", with the user as its member.
Json groupDto(const DemoUser &user);
/// A `SpaceDto`: the user's private space or a team space owned by the group.
Json spaceDto(const DemoUser &user, const char *id, const char *name, bool isPrivate);
/// A 200 answer with `body` as JSON.
CannedResponse json(const Json &body);

}  // namespace dorvo::test::demo
