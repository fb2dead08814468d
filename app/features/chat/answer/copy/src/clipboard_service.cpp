/*
 * Copies answers, raw text and pictures by trying a full clipboard item first and a simpler write
 * second. A failed first attempt is logged and control falls through to the second; only when that
 * throws as well does the caller get false. Conversion to HTML and plain text happens inside the
 * guarded blocks, so its exceptions count as failed attempts too. The picture copy is a coroutine
 * that waits for the fetch before it touches the clipboard.
 */
#include "dorvo/chat/answer/copy/clipboard_service.h"

#include "dorvo/chat/answer/copy/plain_text.h"

#include <dorvo/shell/app_logger.h>

#include <exception>

namespace dorvo::chat::answer {

namespace {

using shell::appLogger;
using shell::LogError;
using shell::StackTrace;

StackTrace stackTraceOf(const char *function)
{
    return StackTrace{QStringLiteral("dorvo::chat::answer::ClipboardService::") + QLatin1String(function)};
}

QString richHtml(const QString &markdown)
{
    // Editors that paste HTML know <s> better than <del>.
    QString html = markdownToHtml(markdown);
    // Only the bare tags are replaced, so "<del>old</del>" becomes "<s>old</s>" while a <del> with
    // attributes keeps its opening tag.
    html.replace(QStringLiteral("<del>"), QStringLiteral("<s>"));
    html.replace(QStringLiteral("</del>"), QStringLiteral("</s>"));
    return html;
}

}  // namespace

ClipboardService::ClipboardService(std::shared_ptr<ClipboardAccess> clipboard, http::HttpClient imageClient,
                                   std::chrono::milliseconds imageLimit)
    : m_clipboard(std::move(clipboard))
    , m_imageClient(std::move(imageClient))
    , m_imageLimit(imageLimit)
{
}

bool ClipboardService::copyMarkdownRich(const QString &markdown)
{
    try {
        const QString html = richHtml(markdown);
        const QString plain = markdownToPlainText(markdown);
        m_clipboard->writeItem(ClipboardItem().addText(plain).addHtml(html));
        return true;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Rich clipboard write failed"), LogError(error));
    }
    try {
        // The text is rendered again because the first attempt may have thrown before its own copy
        // existed, for instance while making the HTML.
        m_clipboard->writeText(markdownToPlainText(markdown));
        return true;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Fallback copy also failed"), LogError(error));
        return false;
    }
}

bool ClipboardService::copyRawText(const QString &text)
{
    try {
        m_clipboard->writeItem(ClipboardItem().addText(text));
        return true;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Raw text clipboard write failed"), LogError(error),
                          stackTraceOf("copyRawText"));
    }
    try {
        // This goes through the plain text write instead of repeating the item write that just
        // failed.
        m_clipboard->writeText(text);
        return true;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Fallback copy raw text also failed"), LogError(error),
                          stackTraceOf("copyRawText"));
        return false;
    }
}

QCoro::Task<bool> ClipboardService::copyImage(QString url)
{
    // Built before the fetch because both attempts below offer the same HTML.
    const QString html = imageHtml(url);
    try {
        // The service's own scope: a fetch ends with the service and never resumes it afterwards.
        http_images::FetchedImage fetched =
            co_await http_images::fetchImage(m_imageClient, url, m_imageLimit, m_requests);
        // The picture is added first, then the HTML, then the URL, which keeps the richest form at
        // the front of the item.
        m_clipboard->writeItem(ClipboardItem().addImage(fetched.image).addHtml(html).addText(url));
        co_return true;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Fetching or writing the image bytes failed"), LogError(error),
                          stackTraceOf("copyImage"));
    }
    // Reached after a failed fetch as well as after a refused item with a picture; either way the
    // picture is left out and the URL still gets copied.
    try {
        m_clipboard->writeItem(ClipboardItem().addHtml(html).addText(url));
        appLogger().info(QStringLiteral("Fallback to HTML/Text image copy successful."));
        co_return true;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Fallback HTML image copy also failed"), LogError(error));
        co_return false;
    }
}

QString imageHtml(const QString &url)
{
    // Escaping keeps a quote in the URL from ending the attribute: x?a=1&b="2" is written as
    // x?a=1&amp;b=&quot;2&quot;. A percent sequence such as %20 in the URL stays as it is, because
    // arg() does not scan the inserted text again.
    return QStringLiteral("<img src=\"%1\" alt=\"Image\" />").arg(url.toHtmlEscaped());
}

const state::Provider<std::shared_ptr<ClipboardService>> clipboardServiceProvider(
    QStringLiteral("clipboardServiceProvider"),
    [](state::Ref) { return std::make_shared<ClipboardService>(std::make_shared<SystemClipboard>()); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::chat::answer
