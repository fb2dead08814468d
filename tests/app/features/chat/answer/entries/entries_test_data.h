/*
 * Builds chat data as JSON and turns it into the API's typed objects. The builders nest: page and
 * time span objects go into the location array of a file source, sources and finished tool or
 * search calls go into a metadata object, and the metadata goes into a message. Decoding is the
 * last step and runs through the shared serializers. Nothing is kept between calls, so a test can
 * change the JSON freely before decoding it.
 */
#pragma once

// Messages, sources and stream events of a conversation, written as the server sends them.

#include <dorvo/api/model/chat.h>
#include <dorvo/api/serialization/chat_codecs.h>
#include <dorvo/api/serialization/registry.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace dorvo::chat::answer::testing {

using json = nlohmann::ordered_json;

template <typename T>
T fromJson(const json &value)
{
    return api::apiJsonSerializers().deserialize<T>(value);
}

inline json fileSourceJson(int index, const std::string &id, const std::string &name, json location = json::array())
{
    // The location is written as given, so pass an array of pagesJson or timespanJson objects; the
    // default is an empty array, not a missing key.
    return {{"citationIndex", index},
            {"type", "FILE_RESOURCE"},
            {"resource",
             {{"id", id},
              {"name", name},
              {"type", "FILE"},
              {"size", 1200},
              {"indexingStatus", "INDEXED"},
              {"contentType", "application/pdf"},
              {"createdAt", "2024-03-07T09:00:00.000Z"},
              {"updatedAt", "2024-03-07T09:00:00.000Z"}}},
            {"location", location}};
}

inline json webSourceJson(int index, const std::string &title, const std::string &url)
{
    return {{"citationIndex", index},
            {"type", "WEBSITE"},
            {"website", {{"title", title}, {"url", url}, {"faviconUrl", ""}}}};
}

inline json pagesJson(std::vector<int> pages)
{
    return {{"type", "PAGES"}, {"pages", pages}};
}

inline json timespanJson(long long start, long long end)
{
    return {{"type", "TIMESPAN"}, {"startMillisecond", start}, {"endMillisecond", end}};
}

inline json messageJson(const std::string &role, const std::string &content, json metadata = json::object(),
                        const std::string &createdAt = "2024-03-07T10:00:00.000Z")
{
    // Adds an empty list only where the caller gave no sources, so the key is present either way.
    // The metadata is a copy, and the caller's object stays as it was.
    if (!metadata.contains("sources"))
        metadata["sources"] = json::array();
    return {{"role", role}, {"content", content}, {"metadata", metadata}, {"createdAt", createdAt}};
}

inline json toolCallMetadataJson(bool succeeded, json output, std::optional<std::string> error = std::nullopt)
{
    json metadata = {{"toolId", "t1"},
                     {"toolName", "Weather"},
                     {"toolCallName", "forecast"},
                     {"toolCallInput", {{"city", "Berlin"}, {"days", 2}}},
                     {"isToolCallSucceeded", succeeded}};
    // A null output leaves the key out instead of writing null. Output and error do not depend on
    // `succeeded`, so a test can build a failed call with either, both or neither.
    if (!output.is_null())
        metadata["toolCallOutput"] = output;
    if (error)
        metadata["toolCallError"] = *error;
    return metadata;
}

inline json webSearchMetadataJson(bool succeeded, json request, json websites)
{
    return {{"webSearchCallId", "ws1"},
            {"webSearchRequest", request},
            {"webSearchResult", {{"websites", websites}}},
            {"isWebSearchSucceeded", succeeded}};
}

inline api::ChatMessageDto message(const json &value)
{
    return fromJson<api::ChatMessageDto>(value);
}

}  // namespace dorvo::chat::answer::testing
