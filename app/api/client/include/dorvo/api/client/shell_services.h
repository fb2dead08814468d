#pragma once

#include "dorvo/http/interceptor.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace dorvo::api {

/// The language a message is shown in, as the texts object of the showing view decides: English
/// when that object is the English one, German for any other.
struct MessageContext {
    bool english = false;

    /// A context whose texts are English.
    static MessageContext English() { return {true}; }
    /// A context whose texts are German.
    static MessageContext German() { return {false}; }
};

/// A text chosen when it is shown, in the language of the context that shows it.
using LocalizedMessage = std::function<QString(const MessageContext &)>;

/// What the API client needs of the signed-in session (the App shell's auth notifier).
class SessionAuth {
public:
    virtual ~SessionAuth() = default;
    /// True when the access token is valid for at least 30 more seconds or was refreshed; false
    /// once no valid token can be had (the user has then been signed out). Concurrent callers
    /// share one refresh.
    virtual QCoro::Task<bool> ensureValidToken() = 0;
    /// The session's current access token, absent when there is none.
    virtual std::optional<QString> currentAccessToken() const = 0;
    /// Starts signing the user out; the caller does not wait for it.
    virtual void startLogout() = 0;
};

class ConnectionErrorState;

/// The app-wide connection-error state; keeps the first report until the App shell clears it.
class ConnectionErrorReporter {
public:
    virtual ~ConnectionErrorReporter() = default;
    /// Stores the state when none is stored; otherwise does nothing.
    virtual void report(const ConnectionErrorState &state) = 0;
};

/// The application logger's error level, as far as the API client writes to it.
class ApiLogger {
public:
    virtual ~ApiLogger() = default;
    /// Logs a text at level error with an optional error object. Callers never pass secrets.
    virtual void error(const QString &message, const std::exception *error = nullptr) = 0;
};

/// Makes sure a burst of 401 answers starts one sign-out: only a request sent after the last
/// sign-out began can start another one.
class SignOutGate {
public:
    /// Whether a 401 to the request with this dispatch sequence may start a sign-out; records it if so.
    bool tryStart(std::uint64_t requestSequence, std::uint64_t currentSequence);

private:
    std::uint64_t m_lastStartedAt = 0;
    bool m_started = false;
};

/// The App shell's services that the interceptors read, handed to the client providers.
struct ShellServices {
    std::shared_ptr<SessionAuth> auth;
    std::shared_ptr<ConnectionErrorReporter> connectionErrors;
    std::shared_ptr<ApiLogger> logger;
    std::shared_ptr<SignOutGate> signOutGate = std::make_shared<SignOutGate>();
    /// The crash reporter's failed-request interceptor, first in every chain when crash reporting is on.
    std::shared_ptr<http::Interceptor> failedRequestReporter = nullptr;
};

}  // namespace dorvo::api
