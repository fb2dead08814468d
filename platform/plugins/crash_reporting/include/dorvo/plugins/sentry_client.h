#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <optional>

namespace dorvo::plugins {

/// The parts of a Sentry DSN ("https://<public key>@<host>[:port]/<project id>").
struct SentryDsn {
    QString scheme;
    QString publicKey;
    QString host;
    int port = -1;
    QString pathPrefix;  ///< path before the project id, without slashes at its ends
    QString projectId;

    /// The DSN's parts, or none when `dsn` is not an http(s) URL with a key and a project id.
    static std::optional<SentryDsn> parse(const QString &dsn);
    /// Where envelopes go: <scheme>://<host>[:port]/[prefix/]api/<project>/envelope/
    QUrl envelopeUrl() const;
    /// The DSN written out again (without a secret key, which the envelope never carries).
    QString toString() const;
};

/// What the client is started with.
struct SentryOptions {
    QString dsn;
    QString release;
    QString environment;
    QString dist;
    int maxBreadcrumbs = 100;
};

/// The user of the current scope; an empty id, e-mail and name mean "no user".
struct SentryUser {
    QString id;
    QString email;
    QString name;
    bool isEmpty() const { return id.isEmpty() && email.isEmpty() && name.isEmpty(); }
};

/// A trail entry that goes with the following events.
struct SentryBreadcrumb {
    QString message;
    QString category;
    QString type;
    QString level = QStringLiteral("info");
    QDateTime timestamp;
    QMap<QString, QString> data;
};

/// The answer of a failed HTTP request, in its safe form.
struct SentryResponseContext {
    QString method;
    QString path;  ///< query string and fragment dropped
    int statusCode = 0;
    QMap<QString, QString> headers;  ///< credentials and cookies dropped
    qint64 bodySize = 0;
};

/// One error report.
struct SentryEvent {
    QString message;
    QString level = QStringLiteral("error");
    QString logger;
    QString exceptionType;
    QString exceptionValue;
    QString stackTrace;
    QDateTime timestamp;
    std::optional<SentryResponseContext> response;
};

/// Feedback that a user wrote, optionally about one event.
struct SentryFeedback {
    QString message;
    QString email;
    QString name;
    QString associatedEventId;
};

/// Removes what a report must never carry: URL query strings and bearer or basic credentials in
/// free text. Applied to every text that leaves the process, whatever the caller already did.
QString scrubText(const QString &text);
/// A URL or path without its query string and fragment.
QString scrubPath(const QString &pathOrUrl);
/// Headers without Authorization, Cookie, Set-Cookie and Proxy-Authorization (any case).
QMap<QString, QString> scrubHeaders(const QMap<QString, QString> &headers);

/// A small Sentry client: a scope (user, breadcrumbs) and envelope upload to the DSN's host. Until
/// `start` succeeds it keeps nothing and sends nothing; `close` forgets the scope again.
class SentryClient : public QObject {
    Q_OBJECT
public:
    explicit SentryClient(QObject *parent = nullptr);
    ~SentryClient() override;

    /// Starts with `options`; false (and still off) when the DSN is empty or not valid.
    bool start(const SentryOptions &options);
    /// Stops sending and forgets the scope; requests already sent are aborted.
    void close();
    /// Whether the client has been started and not closed.
    bool isEnabled() const { return m_dsn.has_value(); }

    /// Sends `event` with the scope's user and breadcrumbs; its id, or empty when not started.
    QString captureEvent(const SentryEvent &event);
    /// Adds a breadcrumb to the scope (the oldest goes when the ring is full).
    void addBreadcrumb(const SentryBreadcrumb &breadcrumb);
    /// Sets the scope's user (an empty user clears it).
    void setUser(const SentryUser &user);
    /// Sends user feedback; its id, or empty when not started or when the message is empty.
    QString captureFeedback(const SentryFeedback &feedback);

    /// The breadcrumbs held now, oldest first.
    QList<SentryBreadcrumb> breadcrumbs() const { return {m_breadcrumbs.begin(), m_breadcrumbs.end()}; }
    /// The scope's user.
    const SentryUser &user() const { return m_user; }
    /// Uploads not answered yet.
    int pendingUploads() const { return m_pending; }

signals:
    /// An upload has been answered (or failed); `status` is the HTTP status, 0 without one.
    void uploadFinished(int status);

private:
    void send(const QByteArray &itemType, const QString &eventId, const QByteArray &payload);

    QNetworkAccessManager m_network;
    std::optional<SentryDsn> m_dsn;
    SentryOptions m_options;
    SentryUser m_user;
    std::deque<SentryBreadcrumb> m_breadcrumbs;
    int m_pending = 0;
};

}  // namespace dorvo::plugins
