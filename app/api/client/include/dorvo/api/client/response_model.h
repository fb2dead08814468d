#pragma once

#include "dorvo/api/client/api_exception.h"
#include "dorvo/api/client/shell_services.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dorvo::api {

/// The outcome of a user-triggered operation.
enum class UiResponseType { success, error, cancel };

/// "UiResponseType." followed by the value's name.
std::string toString(UiResponseType type);

/// A button for the toast that shows a result.
struct UiResponseAction {
    QString label;                                 ///< already in the user's language
    std::function<QCoro::Task<void>()> onPressed;  ///< may run asynchronously
};

/// The result of a user-triggered operation, shown by the UI kit as a toast. Two results are
/// equal when type, action, persist flag and message function are the same objects.
class UiResponseModel {
public:
    /// A result of `type` whose message is chosen when it is shown.
    UiResponseModel(UiResponseType type, LocalizedMessage localizedMessage,
                    std::optional<QString> backendMessage = std::nullopt,
                    std::shared_ptr<const UiResponseAction> action = nullptr, std::optional<bool> persist = std::nullopt);

    /// Success, error or cancel.
    UiResponseType type() const { return m_type; }
    /// A message from the server; nothing in the client fills it.
    const std::optional<QString> &backendMessage() const { return m_backendMessage; }
    /// The toast's button, if any.
    const std::shared_ptr<const UiResponseAction> &action() const { return m_action; }
    /// True: the toast stays until closed; absent counts as false.
    std::optional<bool> persist() const { return m_persist; }
    /// The message in the language of `context`.
    QString localizedMessage(const MessageContext &context) const { return (*m_message)(context); }
    /// The message function itself.
    const std::shared_ptr<const LocalizedMessage> &messageFunction() const { return m_message; }

    /// Same type, action, persist flag and message function; the backend message does not count.
    bool operator==(const UiResponseModel &other) const;
    /// "UiResponseModel(type: ..., backendMessage: ..., action: ..., persist: ..., localizedMessage: ...)".
    std::string toString() const;

private:
    UiResponseType m_type;
    std::optional<QString> m_backendMessage;
    std::shared_ptr<const UiResponseAction> m_action;
    std::optional<bool> m_persist;
    std::shared_ptr<const LocalizedMessage> m_message;
};

/// An error result whose message is the server message for the exception's key, chosen in the
/// language of the context that shows it.
UiResponseModel uiResponseFromApiException(const ApiException &exception);

/// The server's message for an error code in the context's language; unknown codes give
/// "An unknown server error has occurred." ("Ein unbekannter Serverfehler ist aufgetreten.").
QString localizeServerError(const MessageContext &context, const std::string &code);

/// The number of server error codes the table knows.
std::size_t serverErrorMessageCount();

}  // namespace dorvo::api
