#pragma once

#include "dorvo/state/container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace dorvo::state {

/// A view's hold on a provider (or one family member) exposed to QML by name: it takes the hold
/// when created and lets go when destroyed, and hands the view the provider's notifier.
///   ProviderHandle { id: thread; provider: "chatNotifierProvider"; key: threadId }
///   Text { text: thread.notifier ? thread.notifier.title : "" }
class ProviderHandle : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The name the provider or family was exposed under.
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged)
    /// The family key (an id or a record); ignored for a provider outside a family.
    Q_PROPERTY(QVariant key READ key WRITE setKey NOTIFY keyChanged)
    /// The container to hold in; by default the one set for the QML engine.
    Q_PROPERTY(QObject *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The held provider's notifier, or null while nothing is held.
    Q_PROPERTY(QObject *notifier READ notifier NOTIFY notifierChanged)
    /// Why no hold could be taken (unknown name, failed build), or empty.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit ProviderHandle(QObject *parent = nullptr);
    ~ProviderHandle() override;

    /// The exposed name.
    QString provider() const { return m_provider; }
    /// Sets the exposed name and takes a new hold.
    void setProvider(const QString &provider);
    /// The family key.
    QVariant key() const { return m_key; }
    /// Sets the family key and takes a new hold.
    void setKey(const QVariant &key);
    /// The container set on this handle, or null.
    QObject *container() const { return m_container; }
    /// Sets the container and takes a new hold.
    void setContainer(QObject *container);
    /// The held notifier.
    QObject *notifier() const { return m_notifier; }
    /// The last error text.
    QString error() const { return m_error; }

    /// Nothing to do before the properties are set.
    void classBegin() override {}
    /// Takes the first hold once all properties are set.
    void componentComplete() override;

signals:
    /// The exposed name changed.
    void providerChanged();
    /// The key changed.
    void keyChanged();
    /// The container changed.
    void containerChanged();
    /// The held notifier changed.
    void notifierChanged();
    /// The error text changed.
    void errorChanged();

private:
    void reacquire();
    void setError(const QString &error);

    QString m_provider;
    QVariant m_key;
    QPointer<QObject> m_container;
    QPointer<QObject> m_notifier;
    QString m_error;
    Subscription m_hold;
    bool m_complete = false;
};

}  // namespace dorvo::state
