#pragma once

#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/identity_server.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace dorvo::test {

/// A conversation the workspace starts with: its title and its history as the core API returns
/// it (an array of messages with role, content, metadata and createdAt).
struct DemoThread {
    std::string title;
    nlohmann::ordered_json messages;
};

/// How the demo workspace behaves.
struct DemoWorkspaceOptions {
    /// The pause before each piece of a streamed answer.
    std::chrono::milliseconds chunkGap{30};
    /// Start with a few earlier conversations, so the thread list is not empty.
    bool exampleThreads = true;
    /// Further conversations to start with, newer than the examples (the last is the newest).
    std::vector<DemoThread> threads;
};

/// A workspace to try the client in: chats kept in memory, with streamed answers that cite a
/// file and a website and show a tool call and a web search, and a few resources, focus rooms and
/// tools. Lives as long as the backend it is installed on holds on to it.
class DemoWorkspace {
public:
    /// Lets `api` answer "/chat", the thread, history and settings routes, and the routes of
    /// resources, focus rooms and tools from this workspace.
    static void install(CoreApiBackend &api, const DemoUser &user, DemoWorkspaceOptions options = {});
};

}  // namespace dorvo::test
