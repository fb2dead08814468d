/*
 * Turns tool calls and web searches into the maps that cards read. Finished metadata of a stored
 * message is first converted to the same ChatToolCall and ChatWebSearch values that running
 * activity uses, so both sources go through one card builder. The builders then derive the failed
 * flag, format the JSON of requests and responses, and shorten website addresses to hosts. Nothing
 * here keeps state; each call works from its arguments alone.
 */
#include "dorvo/chat/answer/entries/activity_cards.h"

#include <dorvo/shell/desktop/desktop_actions.h>

#include <QVariantList>

#include <nlohmann/json.hpp>

#include <exception>

namespace dorvo::chat::answer {

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Two blanks a level, as the cards show requests and responses.
QString indented(const nlohmann::ordered_json &json)
{
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw instead.
    return fromStd(json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString plainText(const nlohmann::ordered_json &json)
{
    // A top-level string is taken out of its JSON form, so it shows without quotes or escapes.
    // Other values are dumped on one line, which is what the indent of -1 means.
    if (json.is_string())
        return fromStd(json.get<std::string>());
    return fromStd(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QVariant textOrNull(const std::optional<QString> &text)
{
    // A null variant lets a view tell a missing text from an empty one.
    return text ? QVariant(*text) : QVariant();
}

}  // namespace

ChatToolCall toolCallFromMetadata(const api::ToolCallFinishedMetadataDto &metadata)
{
    ChatToolCall call;
    call.toolName = metadata.toolName();
    call.toolCallName = metadata.toolCallName();
    // Set rather than read, because this metadata describes a call that has already ended.
    call.isFinished = true;
    call.isSucceeded = metadata.isToolCallSucceeded();
    call.input = metadata.toolCallInput();
    call.output = metadata.toolCallOutput();
    call.error = metadata.toolCallError();
    return call;
}

ChatWebSearch webSearchFromMetadata(const api::WebSearchFinishedMetadataDto &metadata)
{
    return ChatWebSearch{.webSearchCallId = metadata.webSearchCallId(),
                         .request = metadata.webSearchRequest(),
                         .isFinished = true,
                         .isSucceeded = metadata.isWebSearchSucceeded(),
                         .results = metadata.webSearchResult().websites()};
}

bool toolCallFailed(const ChatToolCall &call)
{
    // A reported error counts as failure even if the success flag says otherwise. A call still
    // running has not failed, whatever its other fields hold.
    return call.isFinished && (call.isSucceeded == false || call.error.has_value());
}

bool webSearchFailed(const ChatWebSearch &search)
{
    return search.isFinished && search.isSucceeded == false;
}

std::optional<QString> formatToolCallInput(const ChatToolCall &call)
{
    if (!call.input)
        return std::nullopt;
    try {
        // The ordered JSON type keeps keys in insertion order, so arguments appear in the order
        // the input yields them; the plain json type would sort them by name.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto &[key, value] : *call.input)
            object[key] = value.json();
        return indented(object);
    } catch (const std::exception &) {
        // Formatting must not cost the card its input, so an exception falls back to the value's
        // own text.
        return fromStd(call.input->toString());
    }
}

std::optional<QString> formatToolCallOutput(const ChatToolCall &call)
{
    if (!call.output)
        return std::nullopt;
    try {
        const nlohmann::ordered_json &json = call.output->json();
        // Only containers gain from indentation. A bare string or number goes through plainText,
        // so the output "done" shows as done, without quotes.
        if (json.is_object() || json.is_array())
            return indented(json);
        return plainText(json);
    } catch (const std::exception &) {
        return fromStd(call.output->toString());
    }
}

QString displayHost(const QString &url)
{
    // Text that yields no link, or a link without a host, is shown trimmed instead, so a site with
    // an odd address still has a label.
    const std::optional<QUrl> link = shell::safeLinkUri(url);
    const QString host = link ? link->host() : QString();
    if (host.isEmpty())
        return url.trimmed();
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

QVariantMap toolCallCard(const ChatToolCall &call)
{
    QString error;
    if (call.error) {
        // The length is passed explicitly, so the conversion does not rely on a terminating zero.
        const auto name = api::name(*call.error);
        error = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    return {
        {QStringLiteral("title"), fromStd(call.toolName) + QStringLiteral(" • ") + fromStd(call.toolCallName)},
        {QStringLiteral("finished"), call.isFinished},
        {QStringLiteral("failed"), toolCallFailed(call)},
        {QStringLiteral("error"), error},
        {QStringLiteral("input"), textOrNull(formatToolCallInput(call))},
        {QStringLiteral("output"), textOrNull(formatToolCallOutput(call))},
    };
}

QVariantMap webSearchCard(const ChatWebSearch &search)
{
    // A fetch shows its address and a search its query; a request of neither kind leaves
    // requestText empty.
    const bool isFetch = search.request.is<api::WebSearchRequestFetchDto>();
    QString requestText;
    if (isFetch)
        requestText = fromStd(search.request.get<api::WebSearchRequestFetchDto>().url());
    else if (search.request.is<api::WebSearchRequestSearchDto>())
        requestText = fromStd(search.request.get<api::WebSearchRequestSearchDto>().query());
    QVariantList results;
    for (const api::WebSearchWebsiteDto &site : search.results) {
        // Kept whole for the link, while the host entry carries the shortened form for display.
        const QString url = fromStd(site.url());
        results.append(QVariantMap{{QStringLiteral("title"), fromStd(site.title())},
                                   {QStringLiteral("url"), url},
                                   {QStringLiteral("faviconUrl"), fromStd(site.faviconUrl())},
                                   {QStringLiteral("host"), displayHost(url)}});
    }
    return {
        {QStringLiteral("finished"), search.isFinished},
        {QStringLiteral("failed"), webSearchFailed(search)},
        {QStringLiteral("isFetch"), isFetch},
        {QStringLiteral("requestText"), requestText},
        {QStringLiteral("results"), results},
    };
}

}  // namespace dorvo::chat::answer
