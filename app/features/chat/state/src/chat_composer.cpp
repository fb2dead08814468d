/*
 * Ties a text field to the draft and the chat of one conversation, and sends what the field holds.
 * Edits flow from the field into the draft, and a draft changed elsewhere flows back into the
 * field; comparing the two texts ends the loop. The container and the thread id decide which draft
 * and chat are used, so changing either one attaches again. A send starts first, then field and
 * draft are emptied, and its outcome is awaited from the next frame on.
 */
#include "dorvo/chat/state/chat_composer.h"

#include "chat_texts.h"
#include "dorvo/chat/state/chat_notifier.h"
#include "dorvo/chat/state/frame_clock.h"

#include <dorvo/ui_kit/toast_service.h>

#include <QGuiApplication>
#include <QInputMethod>

namespace dorvo::chat {

namespace {

// The arguments are taken by value so that they live in the coroutine while it is suspended, after
// the caller has returned. An exception counts as a failed send, and a composer destroyed
// meanwhile gets no report.
QCoro::Task<void> reportWhenFailed(QPointer<ChatComposer> composer, QCoro::Task<bool> send,
                                   std::function<void(ChatComposer *)> onFailure)
{
    bool sent = false;
    try {
        sent = co_await std::move(send);
    } catch (const std::exception &) {
        sent = false;
    }
    if (!sent && composer)
        onFailure(composer);
}

}  // namespace

ChatComposer::ChatComposer(QObject *parent) : QObject(parent), m_container([this] { attach(); })
{
    m_errorToast = [](const QString &message) {
        ui_kit::showErrorToast(ui_kit::ToastService::shared()->presenter(), message);
    };
}

ChatComposer::~ChatComposer() = default;

void ChatComposer::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void ChatComposer::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    m_container.reattach();
}

void ChatComposer::setFocusRoomId(const QString &focusRoomId)
{
    // No reattach is needed: the room is not part of the key and is read only when a message is
    // sent.
    if (m_focusRoomId == focusRoomId)
        return;
    m_focusRoomId = focusRoomId;
    emit focusRoomIdChanged();
}

void ChatComposer::setTextField(QObject *field)
{
    if (m_textField == field)
        return;
    m_textField = field;
    emit textFieldChanged();
}

std::optional<QString> ChatComposer::key() const
{
    return m_threadId.isEmpty() ? std::nullopt : std::optional(m_threadId);
}

void ChatComposer::attach()
{
    m_draft.cancel();
    m_chat.cancel();
    if (!m_container)
        return;
    // Held, not just read, so that the chat stays available between sends.
    m_chat = m_container->hold(chatNotifierProvider(key()));
    m_draft = m_container->listen(composerDraftProvider(key()), [this](ComposerDraftNotifier *const &) { onDraftChanged(); });
}

QString ChatComposer::fieldText() const
{
    return m_textField ? m_textField->property("text").toString() : QString();
}

void ChatComposer::setHasText(bool hasText)
{
    if (m_hasText == hasText)
        return;
    m_hasText = hasText;
    emit hasTextChanged();
}

void ChatComposer::clearTextField(QObject *field)
{
    if (!field)
        return;
    // A composing (pre-edit) text would come back after the field is emptied.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::inputMethod()->reset();
    field->setProperty("text", QString());
    field->setProperty("cursorPosition", 0);
}

void ChatComposer::textEdited()
{
    if (!m_container)
        return;
    const QString text = fieldText();
    // Only the flag uses the trimmed text. Two typed spaces give a draft of two spaces but no text
    // to send.
    setHasText(!text.trimmed().isEmpty());
    m_container->read(composerDraftProvider(key()))->set(text);
}

void ChatComposer::onDraftChanged()
{
    if (!m_container || !m_textField)
        return;
    const QString draft = m_container->read(composerDraftProvider(key()))->state();
    // This also stops the echo of textEdited, which would otherwise move the cursor to the end on
    // each key press.
    if (draft == fieldText())
        return;
    m_textField->setProperty("text", draft);
    m_textField->setProperty("cursorPosition", draft.size());
    setHasText(!draft.trimmed().isEmpty());
    emit focusRequested();
}

void ChatComposer::sendChatMessage()
{
    if (!m_container)
        return;
    const QString text = fieldText().trimmed();
    ChatNotifier *chat = m_container->read(chatNotifierProvider(key()));
    if (text.isEmpty() || chat->isStreaming())
        return;
    // The task can only be moved, while std::function needs a copyable callback, hence the shared
    // pointer.
    auto send = std::make_shared<QCoro::Task<bool>>(
        chat->sendMessage(text, m_focusRoomId.isEmpty() ? std::nullopt : std::optional(m_focusRoomId)));

    setHasText(false);
    // The field is emptied before the draft, so onDraftChanged finds both equal and does not
    // request the focus.
    clearTextField(m_textField);
    m_container->read(composerDraftProvider(key()))->set(QString());

    AfterNextFrame afterNextFrame = m_afterNextFrame;
    if (!afterNextFrame) {
        std::shared_ptr<FrameClock> clock = m_container->read(frameClockProvider);
        afterNextFrame = [clock](QObject *context, std::function<void()> callback) {
            clock->requestFrame(context, std::move(callback));
        };
    }
    const QPointer<ChatComposer> self = this;
    afterNextFrame(this, [self, send] {
        if (!self)
            return;
        // The key press that sent may have put its line break into the field after the clearing.
        if (!self->fieldText().isEmpty())
            clearTextField(self->m_textField);
        // Moving the task out is fine because the frame callback runs once.
        [[maybe_unused]] auto running =
            reportWhenFailed(self, std::move(*send), [](ChatComposer *composer) { composer->reportSendFailed(); });
    });
}

void ChatComposer::reportSendFailed()
{
    if (m_errorToast)
        m_errorToast(detail::currentText(&shell::AppLocalizations::chatUnknownError));
}

}  // namespace dorvo::chat

#include "dorvo/chat/state/moc_chat_composer.cpp"
