/*
 * Turns the state of one focus room, found by its id, into the loading, failed and title values
 * the view reads. A new id reattaches, which swaps the subscription, and every result passes
 * through update().
 */
#include "dorvo/chat/page/composer/welcome_focus_room.h"

#include <dorvo/focus_rooms/focus_rooms.h>

namespace dorvo::chat {

WelcomeFocusRoom::WelcomeFocusRoom(QObject *parent) : QObject(parent), m_container([this] { attach(); }) {}

WelcomeFocusRoom::~WelcomeFocusRoom() = default;

void WelcomeFocusRoom::setFocusRoomId(const QString &focusRoomId)
{
    if (m_focusRoomId == focusRoomId)
        return;
    m_focusRoomId = focusRoomId;
    emit focusRoomIdChanged();
    m_container.reattach();
}

void WelcomeFocusRoom::attach()
{
    // The old room's listener goes first, so it cannot overwrite the values of the new id or the
    // cleared ones.
    m_room.cancel();
    if (!m_container || m_focusRoomId.isEmpty()) {
        update(false, false, {});
        return;
    }
    m_room = m_container->listen(
        focus_rooms::focusRoomByIdProvider(m_focusRoomId),
        [this](focus_rooms::FocusRoomByIdNotifier *const &room) {
            // An error is tested before a value, so a state with both counts as failed and loses
            // its title.
            const auto &state = room->state();
            // A reload keeps the room it had: the title stays while the new answer is awaited.
            if (state.hasError())
                update(false, true, {});
            else if (state.hasValue())
                update(false, false, QString::fromStdString(state.valueOrNull()->title()));
            else
                update(true, false, {});
        },
        true);
}

void WelcomeFocusRoom::update(bool loading, bool failed, const QString &title)
{
    if (m_loading == loading && m_failed == failed && m_title == title)
        return;
    // All three fields are set before the single signal, so handlers never see a mix such as
    // loading still true beside the new title.
    m_loading = loading;
    m_failed = failed;
    m_title = title;
    emit roomChanged();
}

}  // namespace dorvo::chat
