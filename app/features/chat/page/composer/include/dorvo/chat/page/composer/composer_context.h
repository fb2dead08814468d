#pragma once

#include <dorvo/state/element.h>
#include <dorvo/state/qml_container_slot.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::chat {

/// What the composer view reads of the app state besides its send action: the conversation's
/// draft as it was when the composer appeared (the field's first text) and the privacy-policy
/// address of the remote configuration.
class ComposerContext : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The conversation's thread, or empty for a new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// The draft of the conversation when this element completed (later drafts arrive through the
    /// composer's draft sync).
    Q_PROPERTY(QString initialDraft READ initialDraft NOTIFY initialDraftChanged)
    /// The privacy-policy address of the remote configuration, as configured (unchecked).
    Q_PROPERTY(QString privacyPolicyUrl READ privacyPolicyUrl NOTIFY privacyPolicyUrlChanged)

public:
    explicit ComposerContext(QObject *parent = nullptr);
    ~ComposerContext() override;

    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    QString initialDraft() const { return m_initialDraft; }
    QString privacyPolicyUrl() const { return m_privacyPolicyUrl; }

    /// True when the text is empty once white space is trimmed from both ends (as the send
    /// action trims it).
    Q_INVOKABLE static bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

    void classBegin() override {}
    void componentComplete() override { m_container.complete(this); }

signals:
    void threadIdChanged();
    void initialDraftChanged();
    void privacyPolicyUrlChanged();

private:
    void attach();
    void setPrivacyPolicyUrl(const QString &url);

    state::QmlContainerSlot m_container;
    QString m_threadId;
    QString m_initialDraft;
    QString m_privacyPolicyUrl;
    state::Subscription m_config;
};

}  // namespace dorvo::chat
