#pragma once

// The pieces of the demo workspace: its catalog (resources, focus rooms, tools), the canned
// answers of the assistant and the chat store that strings them together.

#include "demo_dtos.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvo::test::demo {

using Clock = std::chrono::system_clock;

/// "2026-11-02T09:15:00.000Z": the wire form of a date-time, in UTC with milliseconds.
std::string isoTime(Clock::time_point time);
/// An error body as the core API writes it.
Json errorBody(const std::string &messageKey, const std::string &fallback);
/// An error answer with `status` and the core API's error body.
CannedResponse errorResponse(int status, const std::string &messageKey, const std::string &fallback);

/// A page of `items` as the core API pages lists ("items", "hasNextPage", the tokens), for the
/// request's "pageSize" (default 20) and "pageToken"; none when either does not parse.
std::optional<Json> pageOf(const Json &items, const CoreApiRequest &request);

/// One file or folder of the demo knowledge base.
struct DemoResource {
    std::string id;
    std::string name;
    std::string spaceId;
    std::string parentId;  ///< the space's id for a resource at the top of a space
    bool isFolder = false;
    std::string contentType;
    std::int64_t size = 0;
    std::string indexingStatus = "INDEXED";
    std::string createdAt;
    std::string updatedAt;
};

/// One focus room; `isFavorite` and `lastUsedAt` change as the user works.
struct DemoFocusRoom {
    std::string id;
    std::string title;
    std::string description;
    std::string instructions;
    std::vector<std::string> fileIds;
    bool isFavorite = false;
    std::optional<std::string> lastUsedAt;
    bool sharedWithGroup = false;
};

/// The resources, focus rooms and tools of the demo company. Guarded by its own mutex.
class DemoCatalog {
public:
    DemoCatalog(DemoUser user, std::string baseUrl);

    const DemoUser &user() const { return m_user; }
    const std::string &baseUrl() const { return m_baseUrl; }

    const DemoResource *resource(const std::string &id) const;
    /// A `ResourceFileDto` or `ResourceFolderDto`.
    Json resourceDto(const DemoResource &resource) const;
    /// The tool as an `HttpToolResponseDto`, or none for an unknown id.
    std::optional<Json> toolDto(const std::string &id) const;
    /// The first tool: the one the assistant calls when the user selected none.
    std::string defaultToolId() const;
    /// The focus room as a `FocusRoomDto`, or none for an unknown id.
    std::optional<Json> focusRoomDto(const std::string &id) const;
    /// Notes that a chat in the focus room has just been answered.
    void markFocusRoomUsed(const std::string &id, const std::string &when);
    /// Where the stand-in serves the small picture of a website, by its number.
    std::string faviconUrl(int number) const;

    /// Lets `api` answer the routes of resources, focus rooms, tools and the files and pictures.
    static void install(const std::shared_ptr<DemoCatalog> &catalog, CoreApiBackend &api);

private:
    Json focusRoomDtoLocked(const DemoFocusRoom &room) const;
    Json spaceLight(const std::string &spaceId) const;
    CannedResponse listResources(const CoreApiRequest &request) const;
    CannedResponse resourceDetails(const CoreApiRequest &request) const;
    CannedResponse searchResources(const CoreApiRequest &request) const;
    CannedResponse downloadLink(const CoreApiRequest &request) const;
    CannedResponse fileContent(const CoreApiRequest &request) const;
    CannedResponse listFocusRooms() const;
    CannedResponse setFavorite(const CoreApiRequest &request, bool favorite);

    DemoUser m_user;
    std::string m_baseUrl;
    std::vector<DemoResource> m_resources;
    std::vector<std::string> m_toolIds;
    mutable std::mutex m_mutex;
    std::vector<DemoFocusRoom> m_focusRooms;
};

/// One answer of the assistant: markdown with the markers "[#1]" (the cited file) and "[#2]" (the
/// cited website), and the tool call and web search that led to it.
struct CannedAnswer {
    std::string markdown;
    std::string fileId;
    Json fileLocation;  ///< list of `ChatStreamSourceLocation…` values
    std::string websiteTitle;
    std::string websiteUrl;
    std::string webQuery;
    std::vector<std::pair<std::string, std::string>> otherWebsites;  ///< title, url
    std::string toolCallName;
    Json toolCallInput;
    Json toolCallOutput;
    int wordsPerChunk = 3;  ///< how many words each streamed text chunk carries
};

/// The canned answer for a question: the same question always gets the same answer; a question
/// that asks for it "in detail" gets a long answer.
const CannedAnswer &answerFor(std::string_view question);
/// A thread's title made from its first question: its first eight words, at most 48 bytes.
std::string titleFor(std::string_view question);
/// `text` cut at spaces into pieces of `wordsPerChunk` words each; joined again they give `text`.
std::vector<std::string> textChunks(const std::string &text, int wordsPerChunk = 3);

}  // namespace dorvo::test::demo
