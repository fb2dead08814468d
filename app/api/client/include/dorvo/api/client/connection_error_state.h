#pragma once

#include "dorvo/api/client/shell_services.h"

#include <QString>

#include <string>

namespace dorvo::api {

/// The app-wide failure to reach the server: a message in the viewer's language and where the
/// failed request came from.
class ConnectionErrorState {
public:
    /// A state for a failed request with the given origin.
    explicit ConnectionErrorState(std::string stackTrace);

    /// The message in the language of `context`.
    QString message(const MessageContext &context) const;
    /// The message function, for views that render it later.
    LocalizedMessage localizedMessage() const;
    /// Where the failed request came from.
    const std::string &stackTrace() const { return m_stackTrace; }

private:
    std::string m_stackTrace;
};

}  // namespace dorvo::api
