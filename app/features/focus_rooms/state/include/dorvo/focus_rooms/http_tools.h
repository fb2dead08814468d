#pragma once

#include "dorvo/focus_rooms/http_tool_model.h"

#include <dorvo/http/request_scope.h>
#include <dorvo/state/notifier.h>

#include <vector>

namespace dorvo::focus_rooms {

/// The HTTP tools the user can see, by name A to Z (compared in lower case); an answer without a
/// body is an empty list. Loaded again when the session's API client changes or it is invalidated.
class HttpToolsNotifier : public state::AsyncNotifier<std::vector<HttpToolModel>> {
protected:
    QCoro::Task<std::vector<HttpToolModel>> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
};

/// The user's HTTP tools.
extern const state::NotifierProvider<HttpToolsNotifier> httpToolsProvider;

}  // namespace dorvo::focus_rooms
