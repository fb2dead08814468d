/*
 * Turns events, user feedback and breadcrumbs into Sentry envelopes and posts them over HTTP. A
 * successful start stores the parsed DSN in m_dsn, which doubles as the on switch: without it the
 * capture, breadcrumb and user calls do nothing. addBreadcrumb and setUser build up state that
 * captureEvent copies into its payload, while captureFeedback takes the user but no breadcrumbs.
 * Both captures end in send, which frames the JSON, posts it and later emits uploadFinished. close
 * empties that state and aborts the uploads still running.
 */
#include <dorvo/plugins/sentry_client.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace dorvo::plugins {

namespace {

Q_LOGGING_CATEGORY(lcSentry, "dorvo.plugins.crash_reporting")

const QString kSdkName = QStringLiteral("dorvo.sentry.native");
const QString kSdkVersion = QStringLiteral("1.0.0");

// An invalid time, such as the default one that callers pass as {}, stands for now. Valid times
// are converted to UTC, so 12:00 at +02:00 is written as 10:00:00.000Z.
QString isoTime(const QDateTime &moment)
{
    const QDateTime utc = (moment.isValid() ? moment : QDateTime::currentDateTimeUtc()).toUTC();
    return utc.toString(Qt::ISODateWithMs);
}

QString newEventId()
{
    // Id128 gives 32 hex digits without braces or dashes, the form Sentry expects for an event_id.
    return QUuid::createUuid().toString(QUuid::Id128);
}

QJsonObject toJson(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Copies message and data as they are, because addBreadcrumb has already put them through
// scrubText. Empty optional fields are left out, not sent as empty strings.
QJsonObject breadcrumbJson(const SentryBreadcrumb &crumb)
{
    QJsonObject object{{QStringLiteral("timestamp"), isoTime(crumb.timestamp)},
                       {QStringLiteral("level"), crumb.level}};
    if (!crumb.message.isEmpty())
        object.insert(QStringLiteral("message"), crumb.message);
    if (!crumb.category.isEmpty())
        object.insert(QStringLiteral("category"), crumb.category);
    if (!crumb.type.isEmpty())
        object.insert(QStringLiteral("type"), crumb.type);
    if (!crumb.data.isEmpty())
        object.insert(QStringLiteral("data"), toJson(crumb.data));
    return object;
}

QJsonObject userJson(const SentryUser &user)
{
    QJsonObject object;
    if (!user.id.isEmpty())
        object.insert(QStringLiteral("id"), user.id);
    if (!user.email.isEmpty())
        object.insert(QStringLiteral("email"), user.email);
    // The name travels under Sentry's key "username", not "name".
    if (!user.name.isEmpty())
        object.insert(QStringLiteral("username"), user.name);
    return object;
}

}  // namespace

// Splits the path at its last slash: "/sub/42" gives projectId "42" and pathPrefix "sub", and
// "/42" gives "42" with an empty prefix. The prefix is kept without its leading slash, which
// envelopeUrl and toString put back.
std::optional<SentryDsn> SentryDsn::parse(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    QString path = url.path();
    // Trailing slashes go first, so "/42/" still yields project "42". A path of slashes alone ends
    // up empty, has no last slash and is rejected below.
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    SentryDsn dsn;
    dsn.scheme = scheme;
    dsn.publicKey = url.userName();
    dsn.host = url.host();
    // This is -1 when the DSN names no port; setPort(-1) later leaves the port out of the rebuilt
    // URLs.
    dsn.port = url.port();
    dsn.projectId = path.mid(slash + 1);
    dsn.pathPrefix = path.left(slash).mid(1);
    if (dsn.projectId.isEmpty())
        return std::nullopt;
    return dsn;
}

// With prefix "sub" and project "42" the path is "/sub/api/42/envelope/"; with no prefix it is
// "/api/42/envelope/". Passing both values to one arg call fills them in a single pass, so a "%2"
// inside the prefix is not replaced.
QUrl SentryDsn::envelopeUrl() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    const QString prefix = pathPrefix.isEmpty() ? QString() : QStringLiteral("/") + pathPrefix;
    url.setPath(QStringLiteral("%1/api/%2/envelope/").arg(prefix, projectId));
    return url;
}

// Rebuilds the DSN from the parsed parts for the envelope header. Only those parts come back: a
// password or query in the configured text was dropped by parse.
QString SentryDsn::toString() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setUserName(publicKey);
    url.setHost(host);
    url.setPort(port);
    const QString prefix = pathPrefix.isEmpty() ? QString() : QStringLiteral("/") + pathPrefix;
    url.setPath(QStringLiteral("%1/%2").arg(prefix, projectId));
    return url.toString();
}

SentryClient::SentryClient(QObject *parent)
    : QObject(parent)
{
    // Reports go to the DSN's host only; a redirect elsewhere is an error, not a detour.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

SentryClient::~SentryClient() = default;

// Returns false for a blank DSN as well as a malformed one, but logs only the malformed one. On
// failure nothing is assigned, so the DSN and options of an earlier start stay in force.
bool SentryClient::start(const SentryOptions &options)
{
    const std::optional<SentryDsn> dsn = SentryDsn::parse(options.dsn);
    if (!dsn) {
        if (!options.dsn.trimmed().isEmpty())
            qCWarning(lcSentry) << "Crash reporting not started: the DSN is not valid";
        return false;
    }
    m_dsn = dsn;
    m_options = options;
    // A negative limit becomes 0, which addBreadcrumb reads as "keep none". Left at -1, its cast
    // to size_t there would turn into a huge limit and the queue would never be trimmed.
    m_options.maxBreadcrumbs = qMax(0, options.maxBreadcrumbs);
    return true;
}

// The DSN is reset before the aborts because abort can emit finished at once, and a capture made
// from an uploadFinished handler must find the client stopped. Aborted uploads still run the
// finished handler in send, so the pending count comes down for them too.
void SentryClient::close()
{
    m_dsn.reset();
    m_user = {};
    m_breadcrumbs.clear();
    const auto replies = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

// Returns the new event's id as soon as the upload is handed over, before its outcome is known, or
// an empty string when the client is not started. The id can serve as associatedEventId in later
// feedback.
QString SentryClient::captureEvent(const SentryEvent &event)
{
    if (!m_dsn)
        return {};
    const QString eventId = newEventId();
    QJsonObject payload{{QStringLiteral("event_id"), eventId},
                        {QStringLiteral("timestamp"), isoTime(event.timestamp)},
                        {QStringLiteral("platform"), QStringLiteral("native")},
                        {QStringLiteral("level"), event.level.isEmpty() ? QStringLiteral("error") : event.level},
                        {QStringLiteral("sdk"), QJsonObject{{QStringLiteral("name"), kSdkName},
                                                            {QStringLiteral("version"), kSdkVersion}}}};
    if (!event.logger.isEmpty())
        payload.insert(QStringLiteral("logger"), event.logger);
    if (!event.message.isEmpty())
        payload.insert(QStringLiteral("message"), QJsonObject{{QStringLiteral("formatted"), scrubText(event.message)}});
    // Either half is enough to report an exception: a missing type becomes "Error", and a missing
    // value is sent as an empty string.
    if (!event.exceptionValue.isEmpty() || !event.exceptionType.isEmpty()) {
        QJsonObject exception{{QStringLiteral("type"), event.exceptionType.isEmpty() ? QStringLiteral("Error")
                                                                                     : event.exceptionType},
                              {QStringLiteral("value"), scrubText(event.exceptionValue)}};
        payload.insert(QStringLiteral("exception"),
                       QJsonObject{{QStringLiteral("values"), QJsonArray{exception}}});
    }
    if (!event.stackTrace.isEmpty())
        payload.insert(QStringLiteral("extra"),
                       QJsonObject{{QStringLiteral("stack_trace"), scrubText(event.stackTrace)}});
    if (!m_options.release.isEmpty())
        payload.insert(QStringLiteral("release"), m_options.release);
    if (!m_options.environment.isEmpty())
        payload.insert(QStringLiteral("environment"), m_options.environment);
    if (!m_options.dist.isEmpty())
        payload.insert(QStringLiteral("dist"), m_options.dist);
    if (!m_user.isEmpty())
        payload.insert(QStringLiteral("user"), userJson(m_user));
    // Breadcrumbs go out oldest first and stay in the queue, so the next event carries them again.
    if (!m_breadcrumbs.empty()) {
        QJsonArray values;
        for (const SentryBreadcrumb &crumb : m_breadcrumbs)
            values.append(breadcrumbJson(crumb));
        payload.insert(QStringLiteral("breadcrumbs"), QJsonObject{{QStringLiteral("values"), values}});
    }
    // Only the size of the response body is sent, not its content; the path loses its query and
    // the headers lose their credential entries.
    if (event.response) {
        const SentryResponseContext &response = *event.response;
        payload.insert(QStringLiteral("request"),
                       QJsonObject{{QStringLiteral("method"), response.method},
                                   {QStringLiteral("url"), scrubPath(response.path)}});
        payload.insert(QStringLiteral("contexts"),
                       QJsonObject{{QStringLiteral("response"),
                                    QJsonObject{{QStringLiteral("status_code"), response.statusCode},
                                                {QStringLiteral("headers"), toJson(scrubHeaders(response.headers))},
                                                {QStringLiteral("body_size"), response.bodySize}}}});
    }
    send("event", eventId, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return eventId;
}

// Scrubs on the way in, so the queue holds message and data values that have already been
// filtered, and captureEvent need not do it again.
void SentryClient::addBreadcrumb(const SentryBreadcrumb &breadcrumb)
{
    if (!m_dsn || m_options.maxBreadcrumbs == 0)
        return;
    SentryBreadcrumb kept = breadcrumb;
    kept.message = scrubText(kept.message);
    for (auto it = kept.data.begin(); it != kept.data.end(); ++it)
        it.value() = scrubText(it.value());
    // The time has to be fixed now. Left invalid, isoTime would fill in the moment of a later
    // capture instead of the moment the breadcrumb was added.
    if (!kept.timestamp.isValid())
        kept.timestamp = QDateTime::currentDateTimeUtc();
    m_breadcrumbs.push_back(std::move(kept));
    // With a limit of 3 and three entries held, the push above makes four and the oldest is
    // dropped.
    while (m_breadcrumbs.size() > static_cast<std::size_t>(m_options.maxBreadcrumbs))
        m_breadcrumbs.pop_front();
}

// Replaces the whole user, without merging fields. An empty user makes later payloads leave the
// "user" entry out.
void SentryClient::setUser(const SentryUser &user)
{
    if (m_dsn)
        m_user = user;
}

// A message of only white space is refused with an empty id. Trimming serves that check alone; the
// text sent keeps its outer spaces.
QString SentryClient::captureFeedback(const SentryFeedback &feedback)
{
    if (!m_dsn || feedback.message.trimmed().isEmpty())
        return {};
    const QString eventId = newEventId();
    QJsonObject context{{QStringLiteral("message"), scrubText(feedback.message)}};
    if (!feedback.email.isEmpty())
        context.insert(QStringLiteral("contact_email"), feedback.email);
    if (!feedback.name.isEmpty())
        context.insert(QStringLiteral("name"), feedback.name);
    if (!feedback.associatedEventId.isEmpty())
        context.insert(QStringLiteral("associated_event_id"), feedback.associatedEventId);
    QJsonObject payload{{QStringLiteral("event_id"), eventId},
                        {QStringLiteral("type"), QStringLiteral("feedback")},
                        {QStringLiteral("timestamp"), isoTime({})},
                        {QStringLiteral("platform"), QStringLiteral("native")},
                        {QStringLiteral("contexts"), QJsonObject{{QStringLiteral("feedback"), context}}}};
    if (!m_options.release.isEmpty())
        payload.insert(QStringLiteral("release"), m_options.release);
    if (!m_options.environment.isEmpty())
        payload.insert(QStringLiteral("environment"), m_options.environment);
    if (!m_user.isEmpty())
        payload.insert(QStringLiteral("user"), userJson(m_user));
    send("feedback", eventId, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return eventId;
}

// The body is three lines, each closed by a newline: envelope header, item header, payload.
// Compact JSON contains no raw line breaks, which keeps the lines apart. m_dsn must be set, as it
// is dereferenced unchecked; both callers test it first.
void SentryClient::send(const QByteArray &itemType, const QString &eventId, const QByteArray &payload)
{
    const QJsonObject header{{QStringLiteral("event_id"), eventId},
                             {QStringLiteral("dsn"), m_dsn->toString()},
                             {QStringLiteral("sent_at"), isoTime({})}};
    // The length counts UTF-8 bytes, not characters, so "é" adds 2. The newline appended after the
    // payload is not included.
    const QJsonObject itemHeader{{QStringLiteral("type"), QString::fromLatin1(itemType)},
                                 {QStringLiteral("length"), payload.size()}};
    QByteArray body = QJsonDocument(header).toJson(QJsonDocument::Compact);
    body += '\n';
    body += QJsonDocument(itemHeader).toJson(QJsonDocument::Compact);
    body += '\n';
    body += payload;
    body += '\n';

    QNetworkRequest request(m_dsn->envelopeUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", QStringLiteral("Sentry sentry_version=7, sentry_client=%1/%2, sentry_key=%3")
                                              .arg(kSdkName, kSdkVersion, m_dsn->publicKey)
                                              .toUtf8());
    // In milliseconds: an upload on which no data moves for 30 seconds is aborted.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network.post(request, body);
    ++m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        --m_pending;
        // The attribute is missing when no HTTP response arrived, for example after a refused
        // connection, and then the status reads 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::OperationCanceledError)
            qCWarning(lcSentry) << "Crash report upload failed:" << reply->errorString();
        // Deletion must wait for the event loop: this runs inside the reply's own signal, possibly
        // from within abort in close.
        reply->deleteLater();
        emit uploadFinished(status);
    });
}

}  // namespace dorvo::plugins

#include "dorvo/plugins/moc_sentry_client.cpp"
