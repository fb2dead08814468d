/*
 * Binds result messages to a text table without fixing the language: each localized() overload
 * returns a function that picks the table when it is called with a context.
 */
#include "copy_texts.h"

#include <dorvo/shell/texts.h>

#include <memory>

namespace dorvo::chat::answer::detail {

const shell::AppLocalizations &textsOf(const api::MessageContext &context)
{
    // Made once per language: a result's message is chosen each time a toast shows it.
    static const std::shared_ptr<const shell::AppLocalizations> english =
        shell::lookupAppLocalizations(QStringLiteral("en"));
    static const std::shared_ptr<const shell::AppLocalizations> german =
        shell::lookupAppLocalizations(QStringLiteral("de"));
    // The static pointers own the tables, so the returned reference stays valid after the call.
    return context.english ? *english : *german;
}

api::LocalizedMessage localized(TextOf text)
{
    return [text](const api::MessageContext &context) { return (textsOf(context).*text)(); };
}

api::LocalizedMessage localized(std::function<QString(const shell::AppLocalizations &)> text)
{
    return [text = std::move(text)](const api::MessageContext &context) { return text(textsOf(context)); };
}

}  // namespace dorvo::chat::answer::detail
