/*
 * Links the session's messages to the app's text tables, with English and German as the two
 * languages.
 */
#include "session_texts.h"

#include <dorvo/shell/texts.h>

namespace dorvo::shell::session_detail {

const AppLocalizations &textsOf(const api::MessageContext &context)
{
    // Made once per language: a message is chosen each time a toast or a page shows it.
    static const std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(QStringLiteral("en"));
    static const std::shared_ptr<const AppLocalizations> german = lookupAppLocalizations(QStringLiteral("de"));
    // The tables are static, so the returned reference does not depend on the lifetime of
    // `context`.
    return context.english ? *english : *german;
}

api::LocalizedMessage localized(TextOf text)
{
    // Only the member pointer is captured; the table is picked when the message is shown.
    return [text](const api::MessageContext &context) { return (textsOf(context).*text)(); };
}

api::MessageContext viewMessageContext(state::Container &container)
{
    const QString language = container.read(currentTextsProvider)->localizations()->localeName();
    return language == QLatin1String("en") ? api::MessageContext::English() : api::MessageContext::German();
}

StackTrace stackTraceOf(const char *function)
{
    // The trace is just the qualified name: "PersonalSpaceNotifier::load" becomes
    // "dorvo::shell::PersonalSpaceNotifier::load".
    return StackTrace{QStringLiteral("dorvo::shell::") + QLatin1String(function)};
}

}  // namespace dorvo::shell::session_detail
