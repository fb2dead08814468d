#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace dorvo::router {

/// One decoded query parameter (key, value), in the order of the query.
using QueryItem = std::pair<QString, QString>;

/// A query parameter for a location that is being built: an absent value leaves the key out.
struct QueryParam {
    QString key;
    std::optional<QString> value;
};

/// A location as the router sees it: a URI reference split into its parts, each kept as written
/// (still percent-encoded), so a guard can tell a deep link's scheme apart and a path parameter
/// holding "%2F" stays one segment.
class Uri {
public:
    /// Splits `text`; none when a percent escape is malformed (it could not be decoded).
    static std::optional<Uri> parse(const QString &text);

    /// The scheme without its colon ("ai.dorvo.app.setup"), or empty.
    const QString &scheme() const { return m_scheme; }
    /// The authority ("user@host:port") or empty; present only after "//".
    const QString &authority() const { return m_authority; }
    /// The host of the authority, or empty.
    QString host() const;
    /// The path as written (percent-encoded).
    const QString &path() const { return m_path; }
    /// The query without "?", as written; empty when there is none.
    const QString &query() const { return m_query; }
    /// True when the text had a "?".
    bool hasQuery() const { return m_hasQuery; }
    /// The fragment without "#", as written.
    const QString &fragment() const { return m_fragment; }

    /// The decoded query parameters in their order ("+" reads as a space).
    QList<QueryItem> queryItems() const;
    /// The first value of `key`, none when the query has no such key.
    std::optional<QString> queryValue(const QString &key) const;
    /// The URI as text again (equal to the parsed text for every text parse accepts).
    QString toString() const;

    bool operator==(const Uri &) const = default;

private:
    QString m_scheme;
    QString m_authority;
    bool m_hasAuthority = false;
    QString m_path;
    QString m_query;
    bool m_hasQuery = false;
    QString m_fragment;
    bool m_hasFragment = false;
};

/// Encodes a URI component (a path parameter): everything but letters, digits and "-_.!~*'()".
QString encodeComponent(const QString &text);
/// Encodes a form query component: as a URI component, but a space becomes "+" and only
/// letters, digits and "-_.~" stay as they are.
QString encodeQueryComponent(const QString &text);
/// Decodes percent escapes (and "+" as a space when `plusIsSpace`); none for a malformed escape.
std::optional<QString> decodeComponent(const QString &text, bool plusIsSpace = false);

/// A location text: `path` (already encoded) followed by the present query parameters, each
/// encoded as a form query component, in the given order; no "?" when none is present.
QString buildLocation(const QString &path, const QList<QueryParam> &query = {});
/// Fills the ":name" segments of a path pattern with `values` (looked up by name), each
/// encoded as a URI component. A parameter without a value stays as written.
QString fillPath(const QString &pattern, const QList<std::pair<QString, QString>> &values);

}  // namespace dorvo::router
