/*
 * Builds the localized messages and results that chat operations return. A text is named by a
 * pointer to a member function of the localizations, and localized() calls it only when a message
 * context is given, so the language is settled at display time. The result helpers wrap such
 * texts, and asUiResult converts an awaited result for QML.
 */
#include "chat_texts.h"

#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/texts.h>

namespace dorvo::chat::detail {

namespace {

const shell::AppLocalizations &textsOf(const api::MessageContext &context)
{
    // Each table is looked up once, on first use; the static pointers keep the returned reference
    // valid afterwards.
    static const std::shared_ptr<const shell::AppLocalizations> english =
        shell::lookupAppLocalizations(QStringLiteral("en"));
    static const std::shared_ptr<const shell::AppLocalizations> german =
        shell::lookupAppLocalizations(QStringLiteral("de"));
    return context.english ? *english : *german;
}

}  // namespace

api::LocalizedMessage localized(TextOf text)
{
    return [text](const api::MessageContext &context) { return (textsOf(context).*text)(); };
}

QString currentText(TextOf text)
{
    return (textsOf(shell::currentMessageContext()).*text)();
}

api::UiResponseModel success(TextOf text)
{
    return api::UiResponseModel(api::UiResponseType::success, localized(text));
}

api::UiResponseModel silentSuccess()
{
    return api::UiResponseModel(api::UiResponseType::success, [](const api::MessageContext &) { return QString(); });
}

api::UiResponseModel failure(TextOf text)
{
    return api::UiResponseModel(api::UiResponseType::error, localized(text));
}

QCoro::Task<ui_kit::UiResult> asUiResult(QCoro::Task<api::UiResponseModel> operation)
{
    const api::UiResponseModel result = co_await std::move(operation);
    co_return api::toUiResult(result);
}

shell::StackTrace stackOf(const char *function)
{
    return shell::StackTrace{QStringLiteral("dorvo::chat::") + QLatin1String(function)};
}

}  // namespace dorvo::chat::detail
