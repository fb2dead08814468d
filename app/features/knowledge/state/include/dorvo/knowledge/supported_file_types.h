#pragma once

#include <dorvo/api/model/resources.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>

#include <QCoroTask>

#include <vector>

namespace dorvo::knowledge {

/// The kinds of file the backend accepts for upload, fetched again after sign-in, sign-out and
/// whenever the session's API client is rebuilt. Empty while nobody is signed in and when the
/// answer has no body. A failure is logged: an ApiException is passed on as it is, any other
/// error as "Failed to fetch supported file types".
class SupportedFileTypesNotifier : public state::AsyncNotifier<std::vector<api::SupportedFileTypeDto>> {
protected:
    QCoro::Task<std::vector<api::SupportedFileTypeDto>> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
};

/// The supported file types; kept for the whole run once read (the start-up reads it first).
extern const state::NotifierProvider<SupportedFileTypesNotifier> supportedFileTypesProvider;

}  // namespace dorvo::knowledge
