#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::ui_kit {

/// What a loading error looks like to the kit. The API and identity clients convert their
/// exceptions to it (`family` network for the HTTP client's and API exceptions, identity for
/// the OpenID Connect client's); an error of two loads awaited together carries them as
/// `first`/`second`.
struct LoadError {
    enum class Family { other, network, identity };
    Family family = Family::other;
    QString description;
    QString stackTrace;
    std::shared_ptr<LoadError> first;
    std::shared_ptr<LoadError> second;

    /// Reads the QML form {family: "network"|"identity"|..., message, stack, first, second}.
    static LoadError fromVariant(const QVariant &value);
};

/// The error that decides the message: the first failure of a combined error, else its second,
/// else the error itself.
const LoadError &errorToClassify(const LoadError &error);

/// The result of classifying an error.
struct LoadErrorClassification {
    /// Text key of the message: "loadFailed" or "noInternet".
    QString messageKey;
    /// False for an error of neither known family (it is logged as unhandled).
    bool recognised = false;
};

/// Picks the message: known families give "noInternet" while offline and "loadFailed" while
/// online; any other error gives "loadFailed" whatever the connectivity.
LoadErrorClassification classifyLoadError(const LoadError &error, bool online);

/// The state of a `LoadErrorView`: the message it shows and its retry with its count.
class LoadErrorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The error in its QML form (see `LoadError::fromVariant`).
    Q_PROPERTY(QVariant error READ error WRITE setError NOTIFY errorChanged)
    /// Whether the device is online (the app's connectivity).
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY messageKeyChanged)
    /// Text key of the computed message.
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY messageKeyChanged)
    /// The retry callback; may return a promise.
    Q_PROPERTY(QJSValue retryAction READ retryAction WRITE setRetryAction NOTIFY retryActionChanged)
    /// Show the message before any retry.
    Q_PROPERTY(bool showMessageImmediately READ showMessageImmediately WRITE setShowMessageImmediately NOTIFY showMessageChanged)
    /// Completed retries after which the message shows (2).
    Q_PROPERTY(int retriesBeforeMessage READ retriesBeforeMessage WRITE setRetriesBeforeMessage NOTIFY showMessageChanged)
    /// Whether the message is visible.
    Q_PROPERTY(bool showMessage READ showMessage NOTIFY showMessageChanged)
    /// True while a retry runs (the retry button is replaced by a spinner).
    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)
    /// Completed retries since the view appeared.
    Q_PROPERTY(int retryCount READ retryCount NOTIFY showMessageChanged)

public:
    /// Creates the state of a fresh view (no retries).
    explicit LoadErrorState(QObject *parent = nullptr);

    QVariant error() const { return m_error; }
    /// Sets the error, classifies it and logs an unrecognised one.
    void setError(const QVariant &error);
    bool online() const { return m_online; }
    /// Sets the connectivity.
    void setOnline(bool online);
    QString messageKey() const;
    QJSValue retryAction() const { return m_retryAction; }
    /// Sets the retry callback.
    void setRetryAction(const QJSValue &callback);
    bool showMessageImmediately() const { return m_showImmediately; }
    /// Sets whether the message shows at once.
    void setShowMessageImmediately(bool show);
    int retriesBeforeMessage() const { return m_retriesBeforeMessage; }
    /// Sets the retries before the message shows.
    void setRetriesBeforeMessage(int count);
    bool showMessage() const { return m_showImmediately || m_retryCount >= m_retriesBeforeMessage; }
    bool retrying() const { return m_retrying; }
    int retryCount() const { return m_retryCount; }

    /// Waits 250 ms, runs the retry callback and counts the retry; ignored while one runs.
    Q_INVOKABLE void retry();

signals:
    void errorChanged();
    void messageKeyChanged();
    void retryActionChanged();
    void showMessageChanged();
    void retryingChanged();

private:
    void runRetry();
    void finishRetry();

    QVariant m_error;
    LoadError m_parsed;
    bool m_online = true;
    QJSValue m_retryAction;
    bool m_showImmediately = false;
    int m_retriesBeforeMessage = 2;
    bool m_retrying = false;
    int m_retryCount = 0;
};

}  // namespace dorvo::ui_kit
