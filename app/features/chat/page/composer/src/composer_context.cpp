/*
 * Supplies the composer view with a starting draft and the privacy-policy address from the state
 * container. The draft is read once per attach, while the address is followed through a
 * subscription; a new thread id runs the attach again.
 */
#include "dorvo/chat/page/composer/composer_context.h"

#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/shell/remote_config.h>

#include <optional>

namespace dorvo::chat {

ComposerContext::ComposerContext(QObject *parent) : QObject(parent), m_container([this] { attach(); }) {}

ComposerContext::~ComposerContext() = default;

void ComposerContext::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    // Handlers of this signal still see the previous thread's draft, since the reattach comes
    // after it.
    emit threadIdChanged();
    m_container.reattach();
}

void ComposerContext::attach()
{
    // Cancelled before the container check, so no old listener stays when there is no container;
    // the draft and address then keep their last values.
    m_config.cancel();
    if (!m_container)
        return;
    const std::optional<QString> key = m_threadId.isEmpty() ? std::nullopt : std::optional(m_threadId);
    const QString draft = m_container->read(composerDraftProvider(key))->state();
    if (draft != m_initialDraft) {
        m_initialDraft = draft;
        emit initialDraftChanged();
    }
    m_config = m_container->listen(
        shell::configProvider,
        [this](shell::ConfigNotifier *const &config) {
            setPrivacyPolicyUrl(config->state().urlConfig->value().privacyPolicy);
        },
        true);
}

void ComposerContext::setPrivacyPolicyUrl(const QString &url)
{
    if (m_privacyPolicyUrl == url)
        return;
    m_privacyPolicyUrl = url;
    emit privacyPolicyUrlChanged();
}

}  // namespace dorvo::chat

#include "dorvo/chat/page/composer/moc_composer_context.cpp"
