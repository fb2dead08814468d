#pragma once

#include <dorvo/api/model/focus_rooms_tools.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>

#include <QCoroTask>
#include <QString>

#include <vector>

namespace dorvo::focus_rooms {

/// The focus rooms the user can see, as the server lists them (an answer without a body is an
/// empty list). Loaded again whenever the session's API client changes or it is invalidated: the
/// chat does so when an answer in a room ends, since the rooms' last use changed.
class FocusRoomsNotifier : public state::AsyncNotifier<std::vector<api::FocusRoomDto>> {
protected:
    QCoro::Task<std::vector<api::FocusRoomDto>> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
};

/// The user's focus-room list.
extern const state::NotifierProvider<FocusRoomsNotifier> focusRoomsProvider;

/// One focus room, loaded by its id. An API error is logged and passed on as it is (the chat leaves
/// a room that is gone by its not-found and insufficient-permission kinds); any other failure,
/// an answer without a body included, is logged and fails with "Failed to load focus room".
class FocusRoomByIdNotifier : public state::AsyncNotifier<api::FocusRoomDto> {
public:
    explicit FocusRoomByIdNotifier(QString focusRoomId) : m_focusRoomId(std::move(focusRoomId)) {}
    /// The room's id (the family key).
    const QString &focusRoomId() const { return m_focusRoomId; }

protected:
    QCoro::Task<api::FocusRoomDto> load(state::Ref ref) override;

private:
    QString m_focusRoomId;
    http::RequestScope m_scope;
};

/// One focus room by id.
extern const state::NotifierProviderFamily<FocusRoomByIdNotifier, QString> focusRoomByIdProvider;

}  // namespace dorvo::focus_rooms
