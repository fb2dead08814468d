// The stand-in servers as one program: the identity server and the core API, with the demo
// company, on 127.0.0.1. Prints where they are, one "key=value" per line, then "ready", and runs
// until SIGINT or SIGTERM.
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/demo_data.h"
#include "dorvo/test/demo_workspace.h"
#include "dorvo/test/identity_server.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The text goes to stdout for --help with exit code 0, and to stderr after an unexpected argument
// with exit code 2.
const char *const kUsage =
    "Usage: dorvo-standin [--auto-approve] [--port-file PATH]\n"
    "Serves a local identity server and core API with demo data on 127.0.0.1: chats are kept\n"
    "in memory until the program ends, with streamed answers that cite a file and a website;\n"
    "a question that asks \"in detail\" gets a long answer, streamed a word at a time.\n"
    "  --auto-approve     GET /authorize answers with the redirect at once (no sign-in page)\n"
    "  --port-file PATH   also write the lines printed on stdout to PATH once ready\n"
    "  --thread PATH      also start with the conversation in PATH, the newest of all: JSON with\n"
    "                     \"title\" and \"messages\" (the history as GET .../history returns it);\n"
    "                     \"{api_base_url}\" in a message's content stands for the core API's URL\n"
    "  --log-requests     after \"ready\", print one line per request received:\n"
    "                     \"identity <METHOD> <path>\" or \"api <METHOD> <path> bearer=<valid|invalid|none>\",\n"
    "                     and \"chat answered\" or \"chat left by the client\" when a chat stream ends\n";

// Written next to the target and renamed, so that a reader never sees half of it.
bool writeFileAtomically(const std::string &path, const std::string &content)
{
    // The temporary file sits in the same directory as the target, which keeps the rename within
    // one file system, where it replaces the target in one step.
    const std::string partial = path + ".partial";
    {
        // Truncating drops whatever an earlier run left under this name. The inner scope closes
        // the stream before the rename.
        std::ofstream out(partial, std::ios::trunc);
        out << content;
        // A failed open or write leaves the stream in an error state, so this one check covers
        // both and the target stays untouched.
        if (!out.flush())
            return false;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

// Prints the requests both servers have received since the last call. Only the method and the
// path: queries and headers may carry codes and tokens.
class RequestLog {
public:
    // Keeps references only, so both servers must outlive the log.
    RequestLog(const dorvo::test::IdentityServer &identity, const dorvo::test::CoreApiBackend &api)
        : m_identity(identity), m_api(api)
    {
    }

    // Each call takes a fresh copy of both request lists and prints from the position where the
    // last call stopped. Within one call the identity lines come first, then the API lines, then
    // the chat endings, so the order between these groups says nothing about which happened first.
    void printNew()
    {
        const auto identityRequests = m_identity.requests();
        for (; m_identityPrinted < identityRequests.size(); ++m_identityPrinted) {
            const auto &request = identityRequests[m_identityPrinted];
            std::cout << "identity " << request.method << ' ' << request.path << '\n';
        }
        const auto apiRequests = m_api.requests();
        for (; m_apiPrinted < apiRequests.size(); ++m_apiPrinted) {
            const auto &request = apiRequests[m_apiPrinted];
            std::cout << "api " << request.method << ' ' << request.path << " bearer=" << bearerState(request) << '\n';
        }
        // The backend offers running totals, not events: if the total went from 2 to 4 since the
        // last call, this prints two lines and m_answered ends at 4.
        for (const int answered = m_api.chatStreamsCompleted(); m_answered < answered; ++m_answered)
            std::cout << "chat answered\n";
        for (const int left = m_api.chatStreamsClosedByClient(); m_left < left; ++m_left)
            std::cout << "chat left by the client\n";
        std::cout << std::flush;
    }

private:
    // The token is checked when the line is printed, not when the request came in, so the answer
    // reflects what the identity server accepts at that moment.
    const char *bearerState(const dorvo::test::RecordedRequest &request) const
    {
        const std::string authorization = request.header("Authorization");
        const std::string prefix = "Bearer ";
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. A missing header reads as an empty string and gives "none", as does any
        // other scheme; "Bearer abc" passes "abc" on to the identity server.
        if (authorization.rfind(prefix, 0) != 0)
            return "none";
        return m_identity.acceptsAccessToken(authorization.substr(prefix.size())) ? "valid" : "invalid";
    }

    const dorvo::test::IdentityServer &m_identity;
    const dorvo::test::CoreApiBackend &m_api;
    // Index of the first request not yet printed; it relies on the server's list only growing
    // while the log is in use.
    std::size_t m_identityPrinted = 0;
    std::size_t m_apiPrinted = 0;
    int m_answered = 0;
    int m_left = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    bool autoApprove = false;
    bool logRequests = false;
    std::string portFile;
    dorvo::test::DemoWorkspaceOptions workspace;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--auto-approve") {
            autoApprove = true;
        } else if (args[i] == "--log-requests") {
            logRequests = true;
        } else if (args[i] == "--port-file" && i + 1 < args.size()) {
            portFile = args[++i];
        } else if (args[i] == "--thread" && i + 1 < args.size()) {
            // The increment consumes the path, so args[i] names the file in the error message
            // below. A file that cannot be opened reads as empty, which the parser rejects with an
            // exception, so it is reported like malformed JSON.
            std::ifstream in(args[++i]);
            try {
                const auto thread = nlohmann::ordered_json::parse(in);
                // at() throws when a key is missing, so a file without "title" or "messages" ends
                // the program here, before any server exists.
                workspace.threads.push_back({thread.at("title").get<std::string>(), thread.at("messages")});
            } catch (const std::exception &error) {
                std::cerr << "dorvo-standin: " << args[i] << ": " << error.what() << "\n";
                return 2;
            }
        } else if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "dorvo-standin: unexpected argument " << args[i] << "\n" << kUsage;
            return 2;
        }
    }

    // Blocked before any server thread starts, so that every thread inherits the mask and the
    // signals wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a connection or pipe whose reader has gone would kill the process;
    // now the write just fails.
    std::signal(SIGPIPE, SIG_IGN);

    // The same options object supplies the user for the seeded data and the workspace, and the
    // client_id printed below, so all of them agree with the identity server.
    dorvo::test::IdentityServerOptions options;
    options.autoApprove = autoApprove;
    dorvo::test::IdentityServer identity(options);
    dorvo::test::CoreApiBackend api;
    dorvo::test::seedDemoData(api, options.user);
    // The port is known only now: pictures and favicons of a given thread can point at the
    // stand-in's own. The address needs no escaping inside JSON strings.
    const std::string placeholder = "{api_base_url}";
    const std::string baseUrl = api.baseUrl().toStdString();
    for (auto &thread : workspace.threads) {
        for (auto &message : thread.messages) {
            std::string text = message.dump();
            // The search resumes where the address was inserted; it moves on because the address
            // does not itself contain the placeholder.
            for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
                text.replace(at, placeholder.size(), baseUrl);
            message = nlohmann::ordered_json::parse(text);
        }
    }
    dorvo::test::DemoWorkspace::install(api, options.user, workspace);
    dorvo::test::acceptTokensOf(api, identity);

    const std::string lines = "issuer=" + identity.issuer() + "\nclient_id=" + options.clientId +
                              "\napi_base_url=" + api.baseUrl().toStdString() + "\n";
    std::cout << lines << std::flush;
    // The file is in place before "ready" appears on stdout, so whoever waits for that line can
    // open it at once. If writing fails, "ready" is never printed and the exit code is 1.
    if (!portFile.empty() && !writeFileAtomically(portFile, lines + "ready\n")) {
        std::cerr << "dorvo-standin: could not write " << portFile << "\n";
        return 1;
    }
    std::cout << "ready" << std::endl;

    std::atomic_bool stopping = false;
    std::thread logger;
    // Started after "ready" so that request lines can only follow it. Requests that arrived
    // earlier are still printed, since the log counts from zero.
    if (logRequests) {
        logger = std::thread([&] {
            RequestLog log(identity, api);
            while (!stopping) {
                log.printNew();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // Prints what arrived during the last sleep, after the flag was set.
            log.printNew();
        });
    }

    int received = 0;
    // A signal sent during start-up stays pending because it is blocked, and is picked up here at
    // once.
    sigwait(&stopSignals, &received);
    // The thread uses the servers and this flag by reference, so it must be joined before main
    // returns and destroys them. It notices the flag after at most one 100 ms sleep, plus the
    // printing.
    stopping = true;
    if (logger.joinable())
        logger.join();
    return 0;
}
