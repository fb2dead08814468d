#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dorvo::http {

/// Header names compare case-insensitively on the wire; the list keeps the order they were set in.
class Headers {
public:
    /// Sets a header, replacing any earlier value of the same name (case-insensitive).
    void set(const QByteArray &name, const QByteArray &value);
    /// Adds a value without replacing earlier ones (for response headers with repeated names).
    void add(const QByteArray &name, const QByteArray &value);
    /// Removes every value of the header.
    void remove(const QByteArray &name);
    /// The first value of the header, if it is present.
    std::optional<QByteArray> value(const QByteArray &name) const;
    /// Every value of the header, in the order received.
    std::vector<QByteArray> values(const QByteArray &name) const;
    /// Whether the header is present.
    bool contains(const QByteArray &name) const { return value(name).has_value(); }
    /// All entries in order.
    const std::vector<std::pair<QByteArray, QByteArray>> &entries() const { return m_entries; }
    /// Whether no header is set.
    bool empty() const { return m_entries.empty(); }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_entries;
};

/// One query value: text, integer, boolean, or a list written as repeated pairs under one name.
using QueryValue = std::variant<std::string, std::int64_t, bool, std::vector<std::string>>;

/// Query parameters in the order they are written into the URL.
using Query = std::vector<std::pair<std::string, QueryValue>>;

/// A request body: none, a JSON value (written as UTF-8 JSON text) or text sent unchanged.
using Body = std::variant<std::monostate, nlohmann::ordered_json, std::string>;

/// A time-out value that switches that time-out off for one request, whatever the client's base
/// options say (a chat stream may be silent for minutes). Composed options carry "off" as empty.
inline constexpr std::chrono::milliseconds kTimeoutOff = std::chrono::milliseconds::max();

/// Options shared by every request of one client.
struct BaseOptions {
    QString baseUrl;                                      ///< joined to each path as text
    Headers headers;                                      ///< sent with every request
    std::optional<std::chrono::milliseconds> connectTimeout = std::chrono::seconds(15);
    std::optional<std::chrono::milliseconds> receiveTimeout = std::chrono::seconds(30);
    std::optional<std::chrono::milliseconds> sendTimeout;  ///< none by default
    bool followRedirects = false;
};

/// Everything that describes one request on its way through the interceptors.
struct RequestOptions {
    QByteArray method = "GET";
    QString baseUrl;
    QString path;  ///< relative to baseUrl, already encoded
    Query query;
    Headers headers;
    std::optional<QByteArray> contentType;
    Body body;
    /// Values that only interceptors read ("secure", "isUpload").
    std::map<std::string, nlohmann::json> extra;
    /// Time-outs: empty takes the client's value, kTimeoutOff none. The connect time-out runs from
    /// the start until the request is on the wire, the send time-out measures silence while the
    /// body is being written, the receive time-out silence while waiting for and reading the answer.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    bool followRedirects = false;
    /// Dispatch order of the request within the process; set by the client, read by interceptors
    /// that must tell requests sent before an event from those sent after it.
    std::uint64_t sequence = 0;

    /// The full URL: base URL and path joined as text, then the encoded query.
    QString url() const;
};

/// Writes the query as application/x-www-form-urlencoded pairs joined by "&" (space as "+").
QString encodeQuery(const Query &query);

/// Percent-encodes one text so that it stays a single path segment ("/" and "?" included).
QString encodePathSegment(const std::string &value);

}  // namespace dorvo::http
