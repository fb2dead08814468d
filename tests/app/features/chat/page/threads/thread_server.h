#pragma once

// A stand-in of the thread endpoints whose pages are told apart by their page token, so that a
// list that pages by itself meets the page it asks for; renames and deletes answer as the test
// says. It serves 127.0.0.1 only.
#include <dorvo/api/client/api_client.h>
#include <dorvo/test/test_backend.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dorvo::chat::testing {

/// One thread as the server lists it; `focusRoomId` puts it into a focus room.
inline nlohmann::json listedThreadJson(const std::string &id, const std::string &title, int minute = 0,
                                 const std::string &focusRoomId = {})
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2024-03-07T10:%02d:00.000Z", minute);
    nlohmann::json settings = {{"chatMode", "AI_ONLY"},
                               {"selectedResourceIds", nlohmann::json::array()},
                               {"selectedHttpTools", nlohmann::json::array()},
                               {"isWebSearchEnabled", false}};
    if (!focusRoomId.empty()) {
        const nlohmann::json owner = {{"id", "u1"},          {"email", "u1@example.invalid"}, {"role", "USER"},
                                      {"firstName", "Ada"},  {"lastName", "Lovelace"},         {"isActive", true},
                                      {"accessibleSpaces", nlohmann::json::array()},
                                      {"groups", nlohmann::json::array()}};
        settings["focusRoom"] = {{"id", focusRoomId},
                                 {"title", "Room " + focusRoomId},
                                 {"description", ""},
                                 {"instructions", ""},
                                 {"owner", owner},
                                 {"files", nlohmann::json::array()},
                                 {"isFavorite", false},
                                 {"myPermission", "OWNER"},
                                 {"accessPermissions",
                                  {{"groups", nlohmann::json::array()}, {"users", nlohmann::json::array()}, {"company", "NONE"}}}};
    }
    return {{"id", id},
            {"title", title},
            {"chatSettings", settings},
            {"createdAt", "2024-03-07T09:00:00.000Z"},
            {"updatedAt", stamp}};
}

/// `count` threads "<prefix>0", "<prefix>1", ... titled "Thread <prefix><n>", newest first.
inline std::vector<nlohmann::json> threadsNamed(const std::string &prefix, int count, int firstMinute = 59)
{
    std::vector<nlohmann::json> threads;
    for (int i = 0; i < count; ++i)
        threads.push_back(listedThreadJson(prefix + std::to_string(i), "Thread " + prefix + std::to_string(i),
                                     std::max(0, firstMinute - i)));
    return threads;
}

class ThreadServer {
public:
    /// What the server answers for one page token ("" is the first page).
    struct Page {
        std::vector<nlohmann::json> items;
        std::optional<std::string> nextPageToken;  ///< none: the last page
        int status = 200;                          ///< 500 and more: a failure
        int failuresLeft = 0;                      ///< fail this many times with 500, then answer
        std::chrono::milliseconds delay{0};
    };

    ThreadServer()
    {
        auto &server = m_backend.server();
        // One request per connection: a connection kept open would hold the server's end for
        // its whole read time-out.
        server.set_keep_alive_max_count(1);
        server.Get("/chat/threads", [this](const httplib::Request &request, httplib::Response &response) {
            const std::string token = request.has_param("pageToken") ? request.get_param_value("pageToken") : "";
            Page page;
            {
                std::lock_guard lock(m_mutex);
                m_pageRequests.push_back(token);
                auto found = m_pages.find(token);
                if (found == m_pages.end()) {
                    answer(response, 404, {{"messageKey", "not_found"}, {"messageFallback", "no such page"}});
                    return;
                }
                page = found->second;
                if (found->second.failuresLeft > 0) {
                    --found->second.failuresLeft;
                    page.status = 500;
                }
            }
            if (page.delay.count() > 0)
                std::this_thread::sleep_for(page.delay);
            if (page.status >= 400) {
                answer(response, page.status, {{"messageKey", "internal_error"}, {"messageFallback", "refused"}});
                return;
            }
            nlohmann::json body = {{"items", page.items},
                                   {"hasNextPage", page.nextPageToken.has_value()},
                                   {"hasPreviousPage", false}};
            if (page.nextPageToken)
                body["nextPageToken"] = *page.nextPageToken;
            answer(response, 200, body);
        });
        server.Get(R"(/chat/threads/([^/]+))", [this](const httplib::Request &request, httplib::Response &response) {
            std::chrono::milliseconds delay;
            {
                std::lock_guard lock(m_mutex);
                delay = m_lookupDelay;
            }
            if (delay.count() > 0)
                std::this_thread::sleep_for(delay);
            std::lock_guard lock(m_mutex);
            const std::string id = request.matches[1];
            for (const auto &[token, page] : m_pages)
                for (const auto &item : page.items)
                    if (item["id"] == id) {
                        answer(response, 200, item);
                        return;
                    }
            answer(response, 404, {{"messageKey", "not_found"}, {"messageFallback", "no such thread"}});
        });
        server.Put(R"(/chat/threads/([^/]+)/title)", [this](const httplib::Request &request, httplib::Response &response) {
            std::lock_guard lock(m_mutex);
            const std::string id = request.matches[1];
            m_renames.push_back({id, request.body});
            if (m_renameStatus >= 400) {
                answerChange(response, m_renameStatus);
                return;
            }
            answer(response, 200, listedThreadJson(id, request.body, 59));
        });
        server.Delete(R"(/chat/threads/([^/]+))", [this](const httplib::Request &request, httplib::Response &response) {
            std::lock_guard lock(m_mutex);
            m_deletes.push_back(request.matches[1]);
            answerChange(response, m_deleteStatus);
        });
    }

    /// The page the server answers for `token`.
    void setPage(const std::string &token, Page page)
    {
        std::lock_guard lock(m_mutex);
        m_pages[token] = std::move(page);
    }
    /// Renames and deletes answer with this status (200: done; 400 and more: refused, with the
    /// server's message "chat_thread_not_found").
    void setRenameStatus(int status)
    {
        std::lock_guard lock(m_mutex);
        m_renameStatus = status;
    }
    void setDeleteStatus(int status)
    {
        std::lock_guard lock(m_mutex);
        m_deleteStatus = status;
    }
    /// A single thread is answered only after `delay`.
    void setLookupDelay(std::chrono::milliseconds delay)
    {
        std::lock_guard lock(m_mutex);
        m_lookupDelay = delay;
    }
    /// The page tokens asked for so far, in order ("" for the first page).
    std::vector<std::string> pageRequests() const
    {
        std::lock_guard lock(m_mutex);
        return m_pageRequests;
    }
    /// (thread id, body) of each rename so far.
    std::vector<std::pair<std::string, std::string>> renames() const
    {
        std::lock_guard lock(m_mutex);
        return m_renames;
    }
    /// The ids of each delete so far.
    std::vector<std::string> deletes() const
    {
        std::lock_guard lock(m_mutex);
        return m_deletes;
    }
    QString baseUrl() const { return m_backend.baseUrl().toString(); }
    /// A client of the stand-in with a fixed token.
    std::shared_ptr<api::ApiClient> client() const
    {
        return api::createTokenApiClient({baseUrl(), QStringLiteral("test-agent")}, {}, QStringLiteral("token"));
    }

private:
    static void answer(httplib::Response &response, int status, const nlohmann::json &body)
    {
        response.status = status;
        response.set_content(body.dump(), "application/json");
    }
    static void answerChange(httplib::Response &response, int status)
    {
        if (status >= 400)
            answer(response, status, {{"messageKey", "chat_thread_not_found"}, {"messageFallback", "Not found"}});
        else
            response.status = status;
    }

    test::TestBackend m_backend;
    mutable std::mutex m_mutex;
    std::map<std::string, Page> m_pages;
    std::vector<std::string> m_pageRequests;
    std::vector<std::pair<std::string, std::string>> m_renames;
    std::vector<std::string> m_deletes;
    int m_renameStatus = 200;
    int m_deleteStatus = 200;
    std::chrono::milliseconds m_lookupDelay{0};
};

}  // namespace dorvo::chat::testing
