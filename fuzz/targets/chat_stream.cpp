// The answer stream's text stages and decoder on arbitrary bytes. The input's first byte says how
// many cuts follow (up to 15), the next bytes are the lengths of the pieces before each cut, the
// rest is the body. The body is read whole and in those pieces, once with the chat's limit and
// once with a small one; both readings must give the same events, the same reports and the same
// failure. Only the documented failures may end a reading. The body is also taken as one event's
// data: where the decoder's shortcut for content events answers, it must answer as the JSON
// reader does.
#include <dorvo/chat/stream/chat_stream_pipeline.h>

#include "content_event_shortcut.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace dorvo;

struct Reading {
    std::vector<api::ChatStreamEventDto> events;
    std::vector<QString> reports;
    std::optional<std::string> failure;
};

Reading read(std::string_view body, const std::vector<std::size_t> &pieces, qint64 limit)
{
    Reading reading;
    chat::ChatStreamPipeline pipeline(
        chat::ChatStreamOptions{limit}, [&](api::ChatStreamEventDto &&event) { reading.events.push_back(std::move(event)); },
        [&](const QString &message) { reading.reports.push_back(message); });
    try {
        std::size_t at = 0;
        for (const std::size_t length : pieces) {
            const std::size_t take = std::min(length, body.size() - at);
            pipeline.feed(body.substr(at, take));
            at += take;
        }
        pipeline.feed(body.substr(at));
        pipeline.finish();
    } catch (const chat::Utf8FormatError &error) {
        reading.failure = std::string("utf8: ") + error.what();
    } catch (const chat::SseStateError &error) {
        reading.failure = std::string("size: ") + error.what();
    }
    return reading;
}

void compare(const Reading &whole, const Reading &cut)
{
    // Where the UTF-8 check fails depends on nothing but the bytes; so does everything else.
    if (whole.events.size() != cut.events.size() || whole.reports != cut.reports || whole.failure != cut.failure)
        std::abort();
    for (std::size_t i = 0; i < whole.events.size(); ++i) {
        if (!(whole.events[i] == cut.events[i]))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cuts = std::min<std::size_t>(data[0] & 0x0F, size - 1);
    std::vector<std::size_t> pieces;
    for (std::size_t i = 0; i < cuts; ++i)
        pieces.push_back(data[1 + i]);
    const std::string_view body(reinterpret_cast<const char *>(data) + 1 + cuts, size - 1 - cuts);
    for (const qint64 limit : {chat::kChatStreamMaxEventSize, qint64(16)})
        compare(read(body, {}, limit), read(body, pieces, limit));

    const std::string_view eventData(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::vector<QString> fullReports;
    const auto full = chat::detail::decodeInFull(eventData, [&](const QString &message) { fullReports.push_back(message); });
    if (const auto shortcut = chat::detail::readContentEvent(eventData)) {
        chat::Utf8Check check;
        try {
            check.feed(eventData, [](std::string_view) {});
            check.finish();
            if (!(*shortcut == full) || !fullReports.empty())
                std::abort();
        } catch (const chat::Utf8FormatError &) {
            // The shortcut takes valid UTF-8 only; the decoder checks before it asks.
        }
    }
    std::vector<QString> reports;
    if (!(chat::decodeChatStreamEvent(eventData, [&](const QString &message) { reports.push_back(message); }) == full) ||
        reports != fullReports)
        std::abort();
    return 0;
}
