/*
 * Mirrors the state of one focus room into three plain values for QML bindings. A new container or
 * room id replaces the subscription, and every outcome passes through update, which signals only
 * real differences.
 */
#include "dorvo/chat/page/focus_room_title.h"

#include <dorvo/focus_rooms/focus_rooms.h>

#include <QQmlEngine>

namespace dorvo::chat {

FocusRoomTitle::FocusRoomTitle(QObject *parent) : QObject(parent) {}

FocusRoomTitle::~FocusRoomTitle() = default;

void FocusRoomTitle::setContainer(state::Container *container)
{
    if (m_container == container)
        return;
    m_container = container;
    emit containerChanged();
    listen();
}

void FocusRoomTitle::setFocusRoomId(const QString &focusRoomId)
{
    if (m_focusRoomId == focusRoomId)
        return;
    m_focusRoomId = focusRoomId;
    emit focusRoomIdChanged();
    listen();
}

void FocusRoomTitle::componentComplete()
{
    m_complete = true;
    if (!m_container) {
        if (QQmlEngine *engine = qmlEngine(this))
            m_container = state::Container::forEngine(engine);
    }
    listen();
}

void FocusRoomTitle::listen()
{
    m_room.cancel();
    if (!m_complete || !m_container || m_focusRoomId.isEmpty()) {
        // Clears what the previous room left, so its title does not linger once the id is empty.
        update(false, false, {});
        return;
    }
    auto show = [this](focus_rooms::FocusRoomByIdNotifier *const &room) {
        const auto &value = room->state();
        // The order matters: an error hides even an earlier value, while a room that reloads with
        // a value keeps its title instead of showing as loading.
        if (value.hasError())
            update(false, false, {});
        else if (value.hasValue())
            update(false, true, QString::fromStdString(value.valueOrNull()->title()));
        else
            update(true, false, {});
    };
    m_room = m_container->listen(focus_rooms::focusRoomByIdProvider(m_focusRoomId), show, true);
}

void FocusRoomTitle::update(bool loading, bool loaded, const QString &title)
{
    if (m_loading == loading && m_loaded == loaded && m_title == title)
        return;
    // All three are stored before the one signal, so handlers never read a mixed state.
    m_loading = loading;
    m_loaded = loaded;
    m_title = title;
    emit changed();
}

}  // namespace dorvo::chat
