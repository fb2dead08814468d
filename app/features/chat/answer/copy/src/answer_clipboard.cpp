#include "dorvo/chat/answer/copy/answer_clipboard.h"

#include <dorvo/shell/app_logger.h>

namespace dorvo::chat::answer {

namespace {

// The service is held by the task, so the copy finishes and settles even when the view that
// asked for it is gone by then.
QCoro::Task<bool> copyImageWith(std::shared_ptr<ClipboardService> service, QString url)
{
    if (!service)
        co_return false;
    co_return co_await service->copyImage(std::move(url));
}

}  // namespace

AnswerClipboard::AnswerClipboard(QObject *parent)
    : QObject(parent)
    , m_container([] {})
{
}

void AnswerClipboard::setContainer(state::Container *container)
{
    if (m_container.set(container))
        emit containerChanged();
}

std::shared_ptr<ClipboardService> AnswerClipboard::service()
{
    if (!m_container.get()) {
        shell::appLogger().error(QStringLiteral("The answer clipboard has no container"));
        return nullptr;
    }
    return m_container->read(clipboardServiceProvider);
}

bool AnswerClipboard::copyMarkdownRich(const QString &markdown)
{
    const std::shared_ptr<ClipboardService> clipboard = service();
    return clipboard && clipboard->copyMarkdownRich(markdown);
}

bool AnswerClipboard::copyRawText(const QString &text)
{
    const std::shared_ptr<ClipboardService> clipboard = service();
    return clipboard && clipboard->copyRawText(text);
}

QCoro::QmlTask AnswerClipboard::copyImage(const QString &url)
{
    return copyImageWith(service(), url);
}

}  // namespace dorvo::chat::answer

#include "dorvo/chat/answer/copy/moc_answer_clipboard.cpp"
