#pragma once

#include <dorvo/api/model/focus_rooms_tools.h>

#include <optional>
#include <string>

namespace dorvo::focus_rooms {

/// The client's item of one HTTP tool, made from the server's one-of answer. The limited variant
/// (a tool shared with the user) carries no configuration; the full one adds its address and
/// headers. The authentication type is not kept.
class HttpToolModel {
public:
    /// The configuration only the full variant has.
    struct Configuration {
        std::string url;
        api::OrderedMap<std::string> headers;
        bool operator==(const Configuration &) const = default;
    };

    /// The model of `response`; throws api::FormatException "Unknown tool type inside oneOf: "
    /// followed by the member's type when it is neither variant.
    static HttpToolModel fromResponse(const api::HttpToolResponseDto &response);

    /// The answer the model was made from.
    const api::HttpToolResponseDto &response() const { return m_response; }
    const std::string &id() const { return m_id; }
    const std::string &name() const { return m_name; }
    const std::string &description() const { return m_description; }
    const api::UserDto &owner() const { return m_owner; }
    const api::DateTime &updatedAt() const { return m_updatedAt; }
    const api::AccessPermission &myPermission() const { return m_myPermission; }
    const api::AccessPermissionDto &accessPermissions() const { return m_accessPermissions; }
    /// True for the full variant.
    bool isFull() const { return m_configuration.has_value(); }
    /// The full variant's address and headers (a copy of the answer's map), or none.
    const std::optional<Configuration> &configuration() const { return m_configuration; }

    /// Same answer (every other field is read from it).
    bool operator==(const HttpToolModel &other) const { return m_response == other.m_response; }

private:
    HttpToolModel(api::HttpToolResponseDto response, std::string id, std::string name, std::string description,
                  api::UserDto owner, api::DateTime updatedAt, api::AccessPermission myPermission,
                  api::AccessPermissionDto accessPermissions, std::optional<Configuration> configuration);

    api::HttpToolResponseDto m_response;
    std::string m_id;
    std::string m_name;
    std::string m_description;
    api::UserDto m_owner;
    api::DateTime m_updatedAt;
    api::AccessPermission m_myPermission;
    api::AccessPermissionDto m_accessPermissions;
    std::optional<Configuration> m_configuration;
};

}  // namespace dorvo::focus_rooms
