/*
 * Builds the JSON bodies a test backend sends, wraps them into canned responses, and supplies a
 * language override and a recorder for logged errors. Small builders are nested in larger ones: a
 * user and an empty access list go into spaces and tools, an ancestor goes into the detail forms.
 * The body then passes through answer(), or through rawAnswer() when it must not be generated
 * JSON. An ErrorRecords has to exist before the request whose failure it should catch.
 */
#pragma once

// Server answers of spaces, resources and tools, as small as the schema allows.
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/core_api_backend.h>

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace dorvo::test::fixtures {

using Json = nlohmann::ordered_json;

// The email is derived from the id, so distinct ids also give distinct addresses. The empty lists
// are spelled Json::array() because empty braces would not produce an array.
inline Json user(const std::string &id = "u1", const std::string &first = "Ada", const std::string &last = "Lovelace")
{
    return {{"id", id},         {"email", id + "@example.invalid"}, {"role", "USER"},
            {"firstName", first}, {"lastName", last},                {"isActive", true},
            {"accessibleSpaces", Json::array()}, {"groups", Json::array()}};
}

inline Json noAccess()
{
    return {{"groups", Json::array()}, {"users", Json::array()}, {"company", "NONE"}};
}

// The flag changes scope and permission together: a private space is PRIVATE with OWNER, another
// one TEAM with EDIT.
inline Json space(const std::string &id, const std::string &name, bool isPrivate = false)
{
    return {{"id", id},
            {"name", name},
            {"owner", {{"user", user()}, {"type", "USER"}}},
            {"scope", isPrivate ? "PRIVATE" : "TEAM"},
            {"myPermission", isPrivate ? "OWNER" : "EDIT"},
            {"accessPermissions", noAccess()}};
}

inline Json ancestor(const std::string &id, const std::string &name, const std::string &type)
{
    return {{"id", id}, {"name", name}, {"type", type}};
}

// The detail form carries what file() leaves out: the path of ancestors and the caller's
// permission. Json::array makes the single ancestor a list of one, where bare braces around one
// value are ambiguous.
inline Json fileDetails(const std::string &id, const std::string &name, const std::string &status = "INDEXED")
{
    return {{"size", 1200},
            {"indexingStatus", status},
            {"contentType", "text/plain"},
            {"id", id},
            {"name", name},
            {"type", "FILE"},
            {"pathAncestors", Json::array({ancestor("s1", "Team", "SPACE")})},
            {"myPermission", "EDIT"},
            {"createdAt", "2024-03-07T10:00:00.000Z"},
            {"updatedAt", "2024-03-07T10:00:00.000Z"}};
}

// Has no size, content type or indexing status, and is marked by both isFolder and type.
inline Json folderDetails(const std::string &id, const std::string &name)
{
    return {{"isFolder", true},
            {"id", id},
            {"name", name},
            {"type", "FOLDER"},
            {"pathAncestors", Json::array({ancestor("s1", "Team", "SPACE")})},
            {"myPermission", "EDIT"},
            {"createdAt", "2024-03-07T10:00:00.000Z"},
            {"updatedAt", "2024-03-07T10:00:00.000Z"}};
}

inline Json file(const std::string &id, const std::string &name, const std::string &status = "INDEXED")
{
    return {{"size", 1200},
            {"indexingStatus", status},
            {"contentType", "text/plain"},
            {"id", id},
            {"name", name},
            {"type", "FILE"},
            {"createdAt", "2024-03-07T10:00:00.000Z"},
            {"updatedAt", "2024-03-07T10:00:00.000Z"}};
}

inline Json folder(const std::string &id, const std::string &name)
{
    return {{"isFolder", true},
            {"id", id},
            {"name", name},
            {"type", "FOLDER"},
            {"createdAt", "2024-03-07T10:00:00.000Z"},
            {"updatedAt", "2024-03-07T10:00:00.000Z"}};
}

inline Json tool(const std::string &id, const std::string &name, bool full = true)
{
    Json value = {{"type", full ? "FULL" : "LIMITED"},
                  {"id", id},
                  {"name", name},
                  {"description", "Does " + name},
                  {"owner", user()},
                  {"myPermission", "EDIT"},
                  {"accessPermissions", noAccess()},
                  {"updatedAt", "2024-03-07T10:00:00.000Z"}};
    // A limited tool is sent without its connection fields, so they are absent from the body
    // rather than null.
    if (full) {
        value["url"] = "https://tools.example.invalid/" + id;
        value["authenticationType"] = "NO_AUTH";
        // A default-constructed Json would be written as null, not as an empty object.
        value["headers"] = Json::object();
    }
    return value;
}

inline CannedResponse answer(int status, const Json &body)
{
    CannedResponse response;
    response.status = status;
    response.body = body.dump();
    return response;
}

// Takes the body as it stands. An empty body needs this way, because dumping an empty Json value
// would send the text "null".
inline CannedResponse rawAnswer(int status, std::string body)
{
    CannedResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

/// Settings in `language` ("en" or "de"), so that the current texts are those of that language.
inline state::Override textsIn(const QString &language)
{
    // Waits for the load to finish, so the override holds a filled cache before a container is
    // built with it.
    auto cache = test::runTask(shell::PreferencesCache::load(std::make_shared<shell::MemoryPreferencesStore>(
        shell::PreferenceMap{{QStringLiteral("language"), language}})));
    return shell::preferencesCacheProvider.overrideWithValue(cache);
}

/// The error records logged while it lives.
struct ErrorRecords {
    ErrorRecords()
    {
        // The listener captures `this`, so the object must stay where it was constructed until the
        // destructor removes the listener.
        id = shell::appLogger().addListener([this](const shell::LogRecord &record) {
            if (record.level == shell::LogLevel::Error)
                messages.push_back(record.message);
        });
    }
    ~ErrorRecords() { shell::appLogger().removeListener(id); }
    bool has(const QString &message) const
    {
        // Compares whole messages, so a test has to give the full text including the id in it.
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::vector<QString> messages;
    int id = 0;
};

}  // namespace dorvo::test::fixtures
