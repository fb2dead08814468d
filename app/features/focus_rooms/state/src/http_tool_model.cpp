/*
 * Turns the server's one-of answer for an HTTP tool into a single client model. fromResponse finds
 * out which variant the answer holds, copies the fields both share and adds a configuration for
 * the full one alone. The answer itself is kept as well, because equality compares nothing else.
 */
#include "dorvo/focus_rooms/http_tool_model.h"

#include <dorvo/api/errors.h>

#include <utility>

namespace dorvo::focus_rooms {

HttpToolModel::HttpToolModel(api::HttpToolResponseDto response, std::string id, std::string name,
                             std::string description, api::UserDto owner, api::DateTime updatedAt,
                             api::AccessPermission myPermission, api::AccessPermissionDto accessPermissions,
                             std::optional<Configuration> configuration)
    : m_response(std::move(response)), m_id(std::move(id)), m_name(std::move(name)),
      m_description(std::move(description)), m_owner(std::move(owner)), m_updatedAt(updatedAt),
      m_myPermission(myPermission), m_accessPermissions(std::move(accessPermissions)),
      m_configuration(std::move(configuration))
{
}

HttpToolModel HttpToolModel::fromResponse(const api::HttpToolResponseDto &response)
{
    const api::OneOfValue &member = response.oneOf();
    if (member.is<api::HttpToolFullDto>()) {
        const auto tool = member.get<api::HttpToolFullDto>();
        return HttpToolModel(response, tool.id(), tool.name(), tool.description(), tool.owner(), tool.updatedAt(),
                             tool.myPermission(), tool.accessPermissions(), Configuration{tool.url(), tool.headers()});
    }
    if (member.is<api::HttpToolLimitedDto>()) {
        const auto tool = member.get<api::HttpToolLimitedDto>();
        // The absent configuration is the only mark of a limited tool. A full tool with an empty
        // address still has one, so test isFull and not the address.
        return HttpToolModel(response, tool.id(), tool.name(), tool.description(), tool.owner(), tool.updatedAt(),
                             tool.myPermission(), tool.accessPermissions(), std::nullopt);
    }
    // HttpToolsNotifier::load does not catch this, so one unknown member fails the whole list.
    throw api::FormatException("Unknown tool type inside oneOf: " + std::string(member.typeName()));
}

}  // namespace dorvo::focus_rooms
