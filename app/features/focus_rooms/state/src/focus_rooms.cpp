/*
 * Loads the focus room list and single rooms through the session's API client. Both loads watch
 * the client provider before sending their request, which is what ties them to a change of client.
 * A missing body counts as an empty list in the first load but as a failure in the second.
 */
#include "dorvo/focus_rooms/focus_rooms.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/focus_rooms.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>

#include <stdexcept>

namespace dorvo::focus_rooms {

using shell::appLogger;

QCoro::Task<std::vector<api::FocusRoomDto>> FocusRoomsNotifier::load(state::Ref ref)
{
    const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
    const auto response = co_await api::createFocusRoomsApi(*client).listFocusRooms(m_scope);
    co_return response.data.value_or(std::vector<api::FocusRoomDto>{});
}

const state::NotifierProvider<FocusRoomsNotifier> focusRoomsProvider(QStringLiteral("focusRoomsProvider"));

QCoro::Task<api::FocusRoomDto> FocusRoomByIdNotifier::load(state::Ref ref)
{
    const QString id = m_focusRoomId;
    try {
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::createFocusRoomsApi(*client).getFocusRoom(m_scope, id.toStdString());
        // Lands in the std::exception handler below, so a missing body is logged with its own text
        // and then fails with the general message.
        if (!response.data)
            throw std::runtime_error("the focus room answer has no body");
        co_return *response.data;
    } catch (const api::ApiException &error) {
        // The bare throw passes on the same exception object, so callers can still tell its kind.
        appLogger().error(QStringLiteral("API error while retrieving focus room by ID: ") + id, shell::LogError(error));
        throw;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Error when retrieving focus room by ID: ") + id, shell::LogError(error),
                          shell::StackTrace{QStringLiteral("dorvo::focus_rooms::FocusRoomByIdNotifier::load")});
    }
    // Reached only after the std::exception handler has logged; the other paths return or rethrow.
    throw std::runtime_error("Failed to load focus room");
}

const state::NotifierProviderFamily<FocusRoomByIdNotifier, QString> focusRoomByIdProvider(
    QStringLiteral("focusRoomByIdProvider"));

}  // namespace dorvo::focus_rooms
