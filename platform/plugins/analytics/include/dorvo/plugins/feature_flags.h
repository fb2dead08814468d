#pragma once

#include <dorvo/engine/encodable_value.h>

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkReply;

namespace dorvo::plugins {

/// One feature flag as the server evaluated it for our distinct id.
struct FeatureFlag {
    bool enabled = false;
    QString variant;                ///< empty for a plain on/off flag
    engine::EncodableValue payload; ///< the payload's JSON, decoded; null without one
};

/// The flags of one answer, keyed by flag key; none when the answer is not a flags document.
/// Reads both the "/flags?v=2" form ({"flags": {key: {enabled, variant, metadata: {payload}}}}) and
/// the older "/decide" form ({"featureFlags": {...}, "featureFlagPayloads": {...}}).
std::optional<QHash<QString, FeatureFlag>> parseFeatureFlags(const QByteArray &body);

/// Fetches and keeps the feature flags of one PostHog project for one distinct id. It only reads
/// flags: it has no event queue and never sends capture events.
class FeatureFlagStore : public QObject {
    Q_OBJECT
public:
    explicit FeatureFlagStore(QObject *parent = nullptr);

    /// Sets key, host and distinct id (a random one when empty) and forgets the flags held.
    void configure(const QString &apiKey, const QString &host, const QString &distinctId);
    /// Whether an API key and an http(s) host are set, so that loading may send a request.
    bool isConfigured() const;
    /// Fetches the flags again; a load already running is joined rather than repeated. Without a
    /// key it finishes at once with an error and sends nothing.
    void reload();
    /// Whether a load is running.
    bool isLoading() const { return !m_reply.isNull(); }
    /// The flag `key` from the last successful load, if the server named it.
    std::optional<FeatureFlag> flag(const QString &key) const;
    /// The distinct id that the flags are evaluated for.
    const QString &distinctId() const { return m_distinctId; }

signals:
    /// A load has ended; `error` is empty on success.
    void loadFinished(const QString &error);

private:
    void onFinished(QNetworkReply *reply);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QString m_apiKey;
    QString m_host;
    QString m_distinctId;
    QHash<QString, FeatureFlag> m_flags;
};

}  // namespace dorvo::plugins
