#pragma once

#include "../session/session_fixture.h"

#include <dorvo/api.h>
#include <dorvo/state/container.h>
#include <dorvo/test/core_api_backend.h>
#include <dorvo/test/run_task.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace dorvo::test {

/// A company user as the server lists it.
inline nlohmann::json companyUserJson(const std::string &id, const std::string &first, const std::string &last,
                                      const std::string &role, const std::string &email)
{
    return {{"id", id},           {"email", email},       {"role", role},
            {"firstName", first}, {"lastName", last},     {"isActive", true},
            {"accessibleSpaces", nlohmann::json::array()}, {"groups", nlohmann::json::array()}};
}

/// A group of the signed-in user.
inline nlohmann::json groupJson(const std::string &id, const std::string &name)
{
    return {{"id", id}, {"name", name}, {"members", nlohmann::json::array()},
            {"accessibleSpaces", nlohmann::json::array()}};
}

/// A teamspace owned by a user.
inline nlohmann::json spaceJson(const std::string &id, const std::string &name)
{
    nlohmann::json owner = companyUserJson("owner", "O", "Wner", "USER", "owner@example.invalid");
    owner = {{"type", "USER"}, {"user", owner}};
    return {{"id", id},
            {"name", name},
            {"owner", owner},
            {"scope", "TEAM"},
            {"myPermission", "VIEW"},
            {"accessPermissions", {{"groups", nlohmann::json::array()}, {"users", nlohmann::json::array()}, {"company", "NONE"}}}};
}

/// A JSON answer with `body`.
inline CannedResponse jsonAnswer(const nlohmann::json &body, int status = 200)
{
    CannedResponse response;
    response.status = status;
    response.body = body.dump();
    return response;
}

/// The signed-in user's details: an active user of a company unless told otherwise.
inline api::UserDetailsDto userDetails(const std::string &first, const std::string &last, bool active = true,
                                       const std::string &email = "ada@example.invalid")
{
    const nlohmann::ordered_json json = {
        {"id", "u1"},
        {"email", email},
        {"firstName", first},
        {"lastName", last},
        {"role", "USER"},
        {"isActive", active},
        {"companyDetails",
         {{"id", "company-1"},
          {"name", "Company"},
          {"subscriptionDetails",
           {{"plan", "ENTERPRISE"}, {"interval", "ANNUALLY"}, {"numberOfSeats", 5}, {"status", "ACTIVE"},
            {"currentPeriodEndsAt", "2025-01-31T00:00:00.000Z"}}}}},
    };
    return api::apiJsonSerializers().deserialize<api::UserDetailsDto>(json);
}

/// The app's container with a signed-in session over the stand-in core API and a fake identity
/// client: settings in memory (the API base URL and the issuer), the user's details as "/users/me"
/// gives them at sign-in.
class AccountFixture {
public:
    explicit AccountFixture(const QString &issuer = QStringLiteral("https://id.example.invalid"))
        : m_session(shell::PreferenceMap{{QStringLiteral("authIssuer"), issuer}})
    {
    }

    CoreApiBackend &backend() { return m_session.backend; }
    state::Container &container() { return m_session.container; }
    shell::AuthNotifier *auth() { return m_session.auth(); }
    /// The identity client's record of its calls.
    QStringList identityCalls() { return m_session.manager().calls; }

    /// Signs `user` in: at the first call through a stored sign-in, after a sign-out through the
    /// browser step; "/users/me" answers with `user`. While signed in it replaces the details.
    void signIn(const api::UserDetailsDto &user)
    {
        CannedResponse me;
        me.body = api::apiJsonSerializers().serialize(user).dump();
        m_session.backend.setResponse("GET", "/users/me", me);
        if (!m_started) {
            m_started = true;
            m_session.prepare = [this](shell::fakes::FakeUserManager &fake) { fake.storedUser = m_session.issuedUser(); };
            runTask(m_session.store->write(shell::fakes::kStoredUserKey, QStringLiteral("stored")));
            m_session.started();
        } else if (!m_session.auth()->isLoggedIn()) {
            m_session.manager().signInUser = m_session.issuedUser();
            runTask(m_session.auth()->login());
        } else {
            m_session.auth()->updateUserDetails(user);
        }
    }
    /// Signs out.
    void signOut()
    {
        if (m_started)
            runTask(m_session.auth()->logout());
    }

private:
    shell::test_session::SessionFixture m_session;
    bool m_started = false;
};

}  // namespace dorvo::test
