#pragma once

#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/identity_server.h"

#include <chrono>
#include <memory>

namespace dorvo::test {

/// How the demo workspace behaves.
struct DemoWorkspaceOptions {
    /// The pause before each piece of a streamed answer.
    std::chrono::milliseconds chunkGap{30};
    /// Start with a few earlier conversations, so the thread list is not empty.
    bool exampleThreads = true;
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
