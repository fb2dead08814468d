/*
 * Registers HTTP handlers that play three outside services, with one lock-guarded state block
 * shared between them and the test. The constructor adds the routes; after that, the setters
 * change how later requests are answered, while posted envelopes are split by parseEnvelope and
 * stored until envelopes() copies them out. The address builders read the backend's port, so their
 * results fit that one server.
 */
#include "dorvo/test/service_backends.h"

#include <httplib.h>

#include <mutex>

namespace dorvo::test {

// Handlers run on the server's threads while a test calls the setters and envelopes(), so the
// fields are read and written under the mutex.
struct ServiceBackends::State {
    std::mutex mutex;
    std::vector<ReceivedEnvelope> envelopes;
    int envelopeStatus = 200;
    int flagsStatus = 200;
    std::string flagsBody = R"({"flags": {}, "errorsWhileComputingFlags": false})";
    int appcastStatus = 404;
    std::string appcastBody = "not found";
    std::string appcastType = "text/plain";
};

std::optional<ReceivedEnvelope> parseEnvelope(const std::string &body)
{
    ReceivedEnvelope envelope;
    std::size_t position = body.find('\n');
    if (position == std::string::npos)
        return std::nullopt;
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // turns into nullopt; a JSON array or number is refused there too.
    envelope.header = nlohmann::json::parse(body.substr(0, position), nullptr, false);
    if (envelope.header.is_discarded() || !envelope.header.is_object())
        return std::nullopt;
    ++position;
    // A body that ends right after its header line is valid and has no items. A blank line where
    // an item header belongs makes the whole envelope malformed, since empty text is not JSON.
    while (position < body.size()) {
        const std::size_t headerEnd = body.find('\n', position);
        if (headerEnd == std::string::npos)
            return std::nullopt;
        ReceivedEnvelope::Item item;
        item.header = nlohmann::json::parse(body.substr(position, headerEnd - position), nullptr, false);
        if (item.header.is_discarded() || !item.header.is_object())
            return std::nullopt;
        position = headerEnd + 1;
        // The body {}\n{"length":3}\na\nb\n puts position at 16 here: the payload is the three
        // bytes "a\nb", position moves to 19, and the newline there is skipped, which reaches the
        // end at 20. Without a length, the payload would stop at the first newline, after "a".
        if (item.header.contains("length")) {
            const std::size_t length = item.header["length"].get<std::size_t>();
            if (position + length > body.size())
                return std::nullopt;
            item.payload = body.substr(position, length);
            position += length;
            if (position < body.size() && body[position] == '\n')
                ++position;
        } else {
            const std::size_t end = body.find('\n', position);
            item.payload = body.substr(position, end == std::string::npos ? std::string::npos : end - position);
            position = end == std::string::npos ? body.size() : end + 1;
        }
        envelope.items.push_back(std::move(item));
    }
    return envelope;
}

ServiceBackends::ServiceBackends(TestBackend &backend)
    : m_backend(backend), m_state(std::make_shared<State>())
{
    // The handlers capture this copy rather than `this`, so the state lives as long as the routes,
    // even once the ServiceBackends object is gone.
    auto state = m_state;
    backend.server().Post(R"(/api/([^/]+)/envelope/)", [state](const httplib::Request &request, httplib::Response &response) {
        std::optional<ReceivedEnvelope> envelope = parseEnvelope(request.body);
        std::lock_guard lock(state->mutex);
        if (envelope) {
            envelope->path = request.path;
            envelope->auth = request.get_header_value("X-Sentry-Auth");
            envelope->contentType = request.get_header_value("Content-Type");
            state->envelopes.push_back(std::move(*envelope));
        }
        // Moving the contents out leaves the optional engaged, so it still tells good bodies from
        // bad. A body that did not parse gets 400 whatever setEnvelopeStatus chose; one that did
        // is stored even when the chosen status is an error.
        response.status = envelope ? state->envelopeStatus : 400;
        response.set_content(envelope ? R"({"id": "ok"})" : R"({"detail": "bad envelope"})", "application/json");
    });
    const auto flags = [state](const httplib::Request &, httplib::Response &response) {
        std::lock_guard lock(state->mutex);
        response.status = state->flagsStatus;
        response.set_content(state->flagsBody, "application/json");
    };
    backend.server().Post("/flags", flags);
    backend.server().Post("/decide/", flags);
    backend.server().Get(appcastPath, [state](const httplib::Request &, httplib::Response &response) {
        std::lock_guard lock(state->mutex);
        response.status = state->appcastStatus;
        response.set_content(state->appcastBody, state->appcastType);
    });
}

QString ServiceBackends::dsn(const QString &publicKey, const QString &project) const
{
    return QStringLiteral("http://%1@127.0.0.1:%2/%3").arg(publicKey).arg(m_backend.port()).arg(project);
}

QString ServiceBackends::postHogHost() const
{
    return m_backend.baseUrl().toString();
}

QUrl ServiceBackends::appcastUrl() const
{
    return QUrl(m_backend.baseUrl().toString() + QString::fromLatin1(appcastPath));
}

std::vector<ReceivedEnvelope> ServiceBackends::envelopes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->envelopes;
}

void ServiceBackends::setEnvelopeStatus(int status)
{
    std::lock_guard lock(m_state->mutex);
    m_state->envelopeStatus = status;
}

void ServiceBackends::setFlagsAnswer(int status, std::string body)
{
    // Status and body change under one lock, so no request is answered with a mix of old and new.
    std::lock_guard lock(m_state->mutex);
    m_state->flagsStatus = status;
    m_state->flagsBody = std::move(body);
}

void ServiceBackends::setAppcastAnswer(int status, std::string body, std::string contentType)
{
    std::lock_guard lock(m_state->mutex);
    m_state->appcastStatus = status;
    m_state->appcastBody = std::move(body);
    m_state->appcastType = std::move(contentType);
}

std::string ServiceBackends::appcastDocument(const std::vector<std::pair<std::string, std::string>> &versions)
{
    std::string document =
        R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel>
    <title>dorvo AI</title>
)";
    // The pair {"120", "1.4"} puts 120 in sparkle:version only; 1.4 goes into the title, short
    // version, description, link and enclosure name. An empty list gives a channel without items.
    for (const auto &[build, shortVersion] : versions) {
        document += "    <item>\n      <title>Version " + shortVersion + "</title>\n";
        document += "      <sparkle:version>" + build + "</sparkle:version>\n";
        document += "      <sparkle:shortVersionString>" + shortVersion + "</sparkle:shortVersionString>\n";
        document += "      <description><![CDATA[<h2>What's new in " + shortVersion +
                    "</h2><ul><li>Faster answers</li></ul>]]></description>\n";
        document += "      <link>https://downloads.example.invalid/dorvo-ai/" + shortVersion + "</link>\n";
        document += "      <enclosure url=\"https://downloads.example.invalid/dorvo-ai-" + shortVersion +
                    ".dmg\" length=\"1024\" type=\"application/octet-stream\"/>\n    </item>\n";
    }
    document += "  </channel>\n</rss>\n";
    return document;
}

}  // namespace dorvo::test
