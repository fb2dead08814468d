#pragma once

#include "dorvo/test/test_backend.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dorvo::test {

/// A Sentry envelope as the crash-reporting route received it.
struct ReceivedEnvelope {
    std::string path;                 ///< e.g. "/api/42/envelope/"
    std::string auth;                 ///< the X-Sentry-Auth header
    std::string contentType;
    nlohmann::json header;            ///< the first line
    struct Item {
        nlohmann::json header;        ///< the item's header line
        std::string payload;          ///< its payload, exactly as sent
        nlohmann::json json() const { return nlohmann::json::parse(payload, nullptr, false); }
    };
    std::vector<Item> items;
};

/// Reads an envelope body: a header line, then item header and payload lines. A payload's length
/// comes from its header when given, so a payload may hold newlines. None when it is malformed.
std::optional<ReceivedEnvelope> parseEnvelope(const std::string &body);

/// The outside services' routes on a stand-in backend: the crash-reporting envelope endpoint,
/// PostHog's feature-flag endpoints ("/flags" and "/decide/") and an appcast feed. Answers can be
/// changed while the server runs. The TestBackend must outlive this object's use, not the object.
class ServiceBackends {
public:
    /// The appcast's path on the stand-in backend.
    static constexpr const char *appcastPath = "/releases/dorvo-ai/macos/appcast.xml";

    /// Adds the routes to `backend` (before its first request).
    explicit ServiceBackends(TestBackend &backend);

    /// A DSN whose envelopes reach this backend: http://<key>@127.0.0.1:<port>/<project>.
    QString dsn(const QString &publicKey = QStringLiteral("public-key"), const QString &project = QStringLiteral("42")) const;
    /// The PostHog host setting for this backend.
    QString postHogHost() const;
    /// The appcast feed's URL on this backend.
    QUrl appcastUrl() const;

    /// The envelopes received so far (only those that parsed), oldest first.
    std::vector<ReceivedEnvelope> envelopes() const;
    /// Status of the envelope route's answers (200 by default).
    void setEnvelopeStatus(int status);

    /// The feature-flag routes' answer (200 with no flags by default).
    void setFlagsAnswer(int status, std::string body);
    /// The appcast route's answer (404 by default: no feed until a test sets one).
    void setAppcastAnswer(int status, std::string body, std::string contentType = "application/rss+xml");

    /// An appcast document with one item per (version, short version) pair, each with a link,
    /// enclosure and description built from the versions.
    static std::string appcastDocument(const std::vector<std::pair<std::string, std::string>> &versions);

private:
    struct State;
    TestBackend &m_backend;
    std::shared_ptr<State> m_state;
};

}  // namespace dorvo::test
