/*
 * Models a response to be shown in the user interface and builds one from an API exception. The
 * text is held as a callable that takes a context, so a model carries no finished sentence until a
 * view asks for it. Copies of a model share that callable and the action through shared pointers,
 * and equality relies on this sharing.
 */
#include "dorvo/api/client/response_model.h"

#include <sstream>

namespace dorvo::api {

std::string toString(UiResponseType type)
{
    switch (type) {
    case UiResponseType::success: return "UiResponseType.success";
    case UiResponseType::error: return "UiResponseType.error";
    case UiResponseType::cancel: return "UiResponseType.cancel";
    }
    return "UiResponseType.error";
}

// The callable is moved into a shared const object because callables cannot be compared with each
// other; the pointer gives operator== something to compare.
UiResponseModel::UiResponseModel(UiResponseType type, LocalizedMessage localizedMessage,
                                 std::optional<QString> backendMessage, std::shared_ptr<const UiResponseAction> action,
                                 std::optional<bool> persist)
    : m_type(type)
    , m_backendMessage(std::move(backendMessage))
    , m_action(std::move(action))
    , m_persist(persist)
    , m_message(std::make_shared<const LocalizedMessage>(std::move(localizedMessage)))
{
}

// Action and message are compared by pointer, not by content. A copy equals its source, but two
// models built separately from the same exception differ, since each allocates its own message.
// The backend message takes no part.
bool UiResponseModel::operator==(const UiResponseModel &other) const
{
    return m_type == other.m_type && m_action == other.m_action && m_persist == other.m_persist &&
           m_message == other.m_message;
}

std::string UiResponseModel::toString() const
{
    std::ostringstream out;
    // The api:: prefix is needed because the member toString hides the free function. The
    // parentheses around each choice are needed too, as << binds more tightly than ?:. The message
    // appears as fixed text, since producing the real one would take a context.
    out << "UiResponseModel(type: " << api::toString(m_type)
        << ", backendMessage: " << (m_backendMessage ? m_backendMessage->toStdString() : "null")
        << ", action: " << (m_action ? "UiResponseAction(label: " + m_action->label.toStdString() + ")" : "null")
        << ", persist: " << (m_persist ? (*m_persist ? "true" : "false") : "null")
        << ", localizedMessage: Closure: (MessageContext) => String)";
    return out.str();
}

UiResponseModel uiResponseFromApiException(const ApiException &exception)
{
    // The key is read when the message is shown, in the language of the view that shows it.
    return UiResponseModel(UiResponseType::error, [key = exception.messageKey()](const MessageContext &context) {
        return localizeServerError(context, key);
    });
}

}  // namespace dorvo::api
