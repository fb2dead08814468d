/*
 * Builds the JSON records of one demo company and loads them into the fake core API as ready-made
 * answers. The DTO helpers nest one way: a space owned by the group contains the group, the group
 * contains the user, and the user names spaces and groups only by id and name, so building them
 * always ends. seedDemoData serialises each record once, which fixes the answers at that moment.
 * acceptTokensOf then ties the API's bearer check to the identity server, so tokens issued there
 * open the API.
 */
#include "dorvo/test/demo_data.h"

#include "demo_dtos.h"

namespace dorvo::test {

namespace demo {

Json userDto(const DemoUser &user)
{
    // Json::array is spelled out so that a list holding a single object, such as "groups", stays
    // an array instead of depending on how a brace list is interpreted.
    return Json{{"id", user.subject},
                {"email", user.email},
                {"role", "ADMIN"},
                {"firstName", user.firstName},
                {"lastName", user.lastName},
                {"isActive", true},
                {"accessibleSpaces",
                 Json::array({Json{{"id", kTeamSpaceId}, {"name", "Team"}},
                              Json{{"id", kHandbookSpaceId}, {"name", "Handbook"}}})},
                {"groups", Json::array({Json{{"id", kGroupId}, {"name", "Everyone"}}})}};
}

Json groupDto(const DemoUser &user)
{
    return Json{{"id", kGroupId},
                {"name", "Everyone"},
                {"members", Json::array({userDto(user)})},
                {"accessibleSpaces", Json::array({Json{{"id", kTeamSpaceId}, {"name", "Team"}}})}};
}

Json spaceDto(const DemoUser &user, const char *id, const char *name, bool isPrivate)
{
    // Ownership follows isPrivate: a private space nests the user under "user", any other nests
    // the group under "group", and "type" names which of the two keys is present.
    const Json owner = isPrivate ? Json{{"user", userDto(user)}, {"type", "USER"}}
                                 : Json{{"group", groupDto(user)}, {"type", "GROUP"}};
    // The permissions must agree with the owner chosen above. A private space has no group entry
    // and "NONE" for the company; a team space lists the one group with memberCount 1, matching
    // the single member groupDto writes.
    return Json{{"id", id},
                {"name", name},
                {"owner", owner},
                {"scope", isPrivate ? "PRIVATE" : "TEAM"},
                {"myPermission", isPrivate ? "OWNER" : "EDIT"},
                {"accessPermissions",
                 Json{{"groups", isPrivate ? Json::array()
                                           : Json::array({Json{{"groupId", kGroupId},
                                                               {"groupName", "Everyone"},
                                                               {"memberCount", 1},
                                                               {"permission", "EDIT"}}})},
                      {"users", Json::array()},
                      {"company", isPrivate ? "NONE" : "VIEW"}}}};
}

CannedResponse json(const Json &body)
{
    CannedResponse response;
    // Only the body is set, so status and the rest keep the defaults of CannedResponse. dump()
    // throws on strings that are not valid UTF-8.
    response.body = body.dump();
    return response;
}

}  // namespace demo

using namespace demo;

void seedDemoData(CoreApiBackend &api, const DemoUser &user)
{
    const Json details{{"id", user.subject},
                       {"email", user.email},
                       {"firstName", user.firstName},
                       {"lastName", user.lastName},
                       {"role", "ADMIN"},
                       {"isActive", true},
                       {"companyDetails",
                        Json{{"id", kCompanyId},
                             {"name", "Demo Company GmbH"},
                             {"subscriptionDetails",
                              Json{{"plan", "BUSINESS"},
                                   {"interval", "ANNUALLY"},
                                   {"numberOfSeats", 10},
                                   {"status", "ACTIVE"},
                                   {"currentPeriodEndsAt", "2030-12-31T23:59:59.000Z"}}}}}};
    const Json privateSpace = spaceDto(user, kPrivateSpaceId, "Private", true);
    const Json teamSpaces = Json::array(
        {spaceDto(user, kTeamSpaceId, "Team", false), spaceDto(user, kHandbookSpaceId, "Handbook", false)});
    // The private space comes first, followed by the team spaces, so "/spaces" answers with three
    // entries while "/companies/me/spaces" below answers with two.
    Json allSpaces = Json::array({privateSpace});
    for (const auto &space : teamSpaces)
        allSpaces.push_back(space);

    api.setResponse("GET", "/users/me", json(details));
    api.setResponse("GET", "/spaces/private", json(privateSpace));
    api.setResponse("GET", "/spaces", json(allSpaces));
    api.setResponse("GET", "/users/me/groups", json(Json::array({groupDto(user)})));
    api.setResponse("GET", "/companies/me/users", json(Json::array({userDto(user)})));
    api.setResponse("GET", "/companies/me/groups", json(Json::array({groupDto(user)})));
    api.setResponse("GET", "/companies/me/spaces", json(teamSpaces));
}

void acceptTokensOf(CoreApiBackend &api, const IdentityServer &identity)
{
    // The server is captured by reference, so it must outlive every bearer check the API makes.
    // Each check asks it afresh, so a token that has expired since the last request is refused.
    api.setBearerCheck([&identity](const std::string &token) { return identity.acceptsAccessToken(token); });
}

}  // namespace dorvo::test
