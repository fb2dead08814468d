/*
 * Turns one event's data into a typed event, with failures expressed as events instead of
 * exceptions. Valid UTF-8 first tries a shortcut for content events; whatever that declines, and
 * all malformed UTF-8, goes through the full JSON reader. There the "type" member selects the
 * class to read, and an object that does not fit its class is logged and given a weaker form. The
 * functions share no state, so each event is decoded independently of earlier ones.
 */
#include "dorvo/chat/stream/chat_stream_decoder.h"

#include "content_event_shortcut.h"
#include "dorvo/chat/stream/utf8_check.h"

#include <dorvo/api/serialization/chat_codecs.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/api/wire_enums.h>

#include <nlohmann/json.hpp>

#include <array>

namespace dorvo::chat {

namespace {

using Json = nlohmann::ordered_json;
using api::ChatStreamEventType;

api::ChatStreamEventDto contentEvent(ChatStreamEventType type, std::string content)
{
    api::ChatStreamEventContentDtoBuilder builder;
    builder.setType(type).setContent(std::move(content));
    return builder.build();
}

// An error is an ordinary content event of type ERROR, so it takes the same path to the listener
// as an answer's text and does not end the stream.
api::ChatStreamEventDto errorEvent(const char *text)
{
    return contentEvent(ChatStreamEventType::ERROR, text);
}

// A reading failure names the classes it went through and then the inner failure; the inner text
// may quote the event (an unknown enum value, a map key), so only failures that are known to name
// nothing of it are kept whole.
QString describeReadFailure(const std::exception &error)
{
    static constexpr std::string_view kLevel = "' failed due to: ";
    static constexpr std::array<std::string_view, 7> kSafe = {
        "Expected a JSON", "JSON nesting exceeds", "failed to deserialize to any of the provided types",
        "more than one match found", "A list element is null", "Tried to construct class ",
        "Integer out of the 64-bit range"};
    const std::string_view text = error.what();
    // The last separator counts, because failures nest: in "A' failed due to: B' failed due to: C"
    // the prefix runs up to C and only C is compared with the list. Without a separator the prefix
    // is empty and the whole text is the inner failure.
    const std::size_t cut = text.rfind(kLevel);
    const std::string_view prefix = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + kLevel.size());
    const std::string_view inner = text.substr(prefix.size());
    for (const std::string_view safe : kSafe) {
        if (inner.starts_with(safe))
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    // The class names in the prefix are still logged; only the inner text is replaced.
    return QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())) +
           QStringLiteral("a value that is not shown");
}

// An empty result means the failure has already been reported, if there is a log, and leaves the
// choice of a fallback to the caller.
template <typename Dto>
std::optional<api::ChatStreamEventDto> readAs(const Json &json, const char *logPrefix, const ChatStreamErrorLog &log)
{
    try {
        return api::ChatStreamEventDto(api::apiJsonSerializers().deserialize<Dto>(json));
    } catch (const std::exception &error) {
        if (log)
            log(QString::fromLatin1(logPrefix) + describeReadFailure(error));
        return std::nullopt;
    }
}

// Takes the JSON by mutable reference because the content string is moved out of it at the end.
api::ChatStreamEventDto decodeObject(Json &json, const ChatStreamErrorLog &log)
{
    const auto typeMember = json.find("type");
    if (typeMember == json.end() || !typeMember->is_string())
        return errorEvent("Event type missing or invalid");
    const ChatStreamEventType type = api::chatStreamEventTypeFromWire(typeMember->get_ref<const std::string &>());

    switch (type) {
    case ChatStreamEventType::SOURCES:
        if (auto event = readAs<api::ChatStreamEventSourcesDto>(json, "SSE Sources parse error: ", log))
            return std::move(*event);
        // Unreadable sources still produce a sources event, with an empty list, so its consumers
        // get the class that belongs to the type.
        return api::ChatStreamEventSourcesDtoBuilder().setType(type).setSources(std::vector<api::ChatStreamEventSourcesDtoAllOfSources>()).build();
    case ChatStreamEventType::TOOL_CALL_STARTED:
        if (auto event = readAs<api::ChatStreamEventToolCallStartedDto>(json, "SSE ToolCallStarted parse error: ", log))
            return std::move(*event);
        // A tool or web-search event that could not be read goes on to the content step below: it
        // keeps its type but becomes a content event, with empty text when "content" is absent.
        break;
    case ChatStreamEventType::TOOL_CALL_FINISHED:
        if (auto event = readAs<api::ChatStreamEventToolCallFinishedDto>(json, "SSE ToolCallFinished parse error: ", log))
            return std::move(*event);
        break;
    case ChatStreamEventType::WEB_SEARCH_STARTED:
        if (auto event = readAs<api::ChatStreamEventWebSearchStartedDto>(json, "SSE WebSearchStarted parse error: ", log))
            return std::move(*event);
        break;
    case ChatStreamEventType::WEB_SEARCH_FINISHED:
        if (auto event = readAs<api::ChatStreamEventWebSearchFinishedDto>(json, "SSE WebSearchFinished parse error: ", log))
            return std::move(*event);
        break;
    default:
        break;
    }

    // Absent and null both count as empty text, while another non-string such as 5 turns the whole
    // event into an error.
    const auto content = json.find("content");
    if (content == json.end() || content->is_null())
        return contentEvent(type, std::string());
    if (!content->is_string())
        return errorEvent("Stream processing error");
    return contentEvent(type, std::move(content->get_ref<std::string &>()));
}

bool isValidUtf8(std::string_view data)
{
    try {
        Utf8Check check;
        check.feed(data, [](std::string_view) {});
        // Needed besides feed, which only sets an unfinished last sequence aside: data that ends
        // in the single byte 0xE2 fails here.
        check.finish();
        return true;
    } catch (const Utf8FormatError &) {
        return false;
    }
}

}  // namespace

api::ChatStreamEventDto decodeChatStreamEvent(std::string_view data, const ChatStreamErrorLog &log)
{
    // The shortcut copies text as it stands; the JSON reader rejects malformed UTF-8 itself.
    return isValidUtf8(data) ? detail::decodeValidUtf8(data, log) : detail::decodeInFull(data, log);
}

namespace detail {

api::ChatStreamEventDto decodeValidUtf8(std::string_view data, const ChatStreamErrorLog &log)
{
    // An empty result is no error; it only means that the full reader has to decide.
    if (auto event = readContentEvent(data))
        return std::move(*event);
    return decodeInFull(data, log);
}

api::ChatStreamEventDto decodeInFull(std::string_view data, const ChatStreamErrorLog &log)
{
    try {
        // Malformed text (unknown escapes, stray bytes, trailing garbage) is discarded, not thrown.
        Json json = Json::parse(data.begin(), data.end(), nullptr, false);
        if (json.is_discarded())
            return errorEvent("Stream processing error");
        // Runs before the object check, so an array that this check rejects by throwing reports
        // "Stream processing error", whereas a shallow [1] reports "Invalid JSON structure".
        api::detail::checkNestingDepth(json);
        if (!json.is_object())
            return errorEvent("Invalid JSON structure");
        return decodeObject(json, log);
    } catch (const std::exception &) {
        return errorEvent("Stream processing error");
    }
}

}  // namespace detail

}  // namespace dorvo::chat
