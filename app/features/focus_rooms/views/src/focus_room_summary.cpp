/*
 * Mirrors one focus room, chosen by id, into loading, failed, known and title values for a view. A
 * new id makes the container holder run attach() again, which swaps the subscription and passes
 * each state to update(); that stores the values and signals only when one of them differs.
 */
#include "dorvo/focus_rooms/views/focus_room_summary.h"

#include <dorvo/focus_rooms/focus_rooms.h>

namespace dorvo::focus_rooms {

FocusRoomSummary::FocusRoomSummary(QObject *parent) : QObject(parent), m_container([this] { attach(); }) {}

FocusRoomSummary::~FocusRoomSummary() = default;

void FocusRoomSummary::setFocusRoomId(const QString &focusRoomId)
{
    if (m_focusRoomId == focusRoomId)
        return;
    m_focusRoomId = focusRoomId;
    emit focusRoomIdChanged();
    m_container.reattach();
}

void FocusRoomSummary::attach()
{
    // Cancelled before the early return, so that clearing the id also ends listening to the
    // previous room, whose later states would overwrite the reset values.
    m_room.cancel();
    if (!m_container || m_focusRoomId.isEmpty()) {
        update(false, false, false, {});
        return;
    }
    m_room = m_container->listen(
        focusRoomByIdProvider(m_focusRoomId),
        [this](FocusRoomByIdNotifier *const &room) {
            const auto &state = room->state();
            // A reload keeps the room it had: the title stays while the new answer is awaited.
            if (state.hasError())
                update(false, true, false, {});
            else if (state.hasValue())
                update(false, false, true, QString::fromStdString(state.valueOrNull()->title()));
            else
                update(true, false, false, {});
        },
        true);
}

void FocusRoomSummary::update(bool loading, bool failed, bool known, const QString &title)
{
    if (m_loading == loading && m_failed == failed && m_known == known && m_title == title)
        return;
    m_loading = loading;
    m_failed = failed;
    m_known = known;
    m_title = title;
    emit roomChanged();
}

}  // namespace dorvo::focus_rooms

#include "dorvo/focus_rooms/views/moc_focus_room_summary.cpp"
