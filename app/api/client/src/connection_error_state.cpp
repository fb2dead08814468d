/*
 * Keeps the origin of a failed request and chooses the German or English message only when a view
 * asks for it.
 */
#include "dorvo/api/client/connection_error_state.h"

namespace dorvo::api {

ConnectionErrorState::ConnectionErrorState(std::string stackTrace)
    : m_stackTrace(std::move(stackTrace))
{
}

QString ConnectionErrorState::message(const MessageContext &context) const
{
    return context.english
               ? QStringLiteral("Could not connect to the server. Please check your internet connection or try again later.")
               : QStringLiteral("Konnte keine Verbindung zum Server herstellen. Bitte überprüfe deine "
                                "Internetverbindung oder versuche es später erneut.");
}

LocalizedMessage ConnectionErrorState::localizedMessage() const
{
    // The lambda holds its own copy of the state, so it can outlive the object it was made from.
    return [state = *this](const MessageContext &context) { return state.message(context); };
}

}  // namespace dorvo::api
