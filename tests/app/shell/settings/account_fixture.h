#pragma once

#include <dorvo/api.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/api_logger_adapter.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/preferences_cache.h>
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

/// The app's container over the stand-in core API: settings in memory (the API base URL and the
/// issuer), and an API client with a fixed token.
class AccountFixture {
public:
    explicit AccountFixture(const QString &issuer = QStringLiteral("https://id.example.invalid"))
        : m_store(std::make_shared<shell::MemoryPreferencesStore>(
              shell::PreferenceMap{{"apiBaseUrl", m_backend.baseUrl()}, {"authIssuer", issuer}})),
          m_cache(runTask(shell::PreferencesCache::load(m_store))),
          m_container(std::make_unique<state::Container>(std::vector<state::Override>{
              shell::preferencesCacheProvider.overrideWithValue(m_cache),
              shell::apiClientProvider.overrideWithValue(client(m_backend.baseUrl()))}))
    {
    }

    CoreApiBackend &backend() { return m_backend; }
    state::Container &container() { return *m_container; }

    /// Signs `user` in (none: signs out).
    void setUser(std::optional<api::UserDetailsDto> user)
    {
        m_container->read(shell::signedInUserProvider)->setUserDetails(std::move(user));
    }

private:
    static std::shared_ptr<api::ApiClient> client(const QString &baseUrl)
    {
        api::ShellServices services;
        services.connectionErrors = std::make_shared<shell::ConnectionErrorStore>();
        services.logger = std::make_shared<shell::ApiLoggerAdapter>();
        return api::createTokenApiClient({baseUrl, QStringLiteral("dorvo AI/1.0.0+1 (Unknown Device)")}, services,
                                         QStringLiteral("token-1"));
    }

    CoreApiBackend m_backend;
    std::shared_ptr<shell::MemoryPreferencesStore> m_store;
    std::shared_ptr<shell::PreferencesCache> m_cache;
    std::unique_ptr<state::Container> m_container;
};

}  // namespace dorvo::test
