#pragma once

#include "dorvo/chat/answer/copy/clipboard.h"

#include <dorvo/http/http_client.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/http_images/image_fetch.h>
#include <dorvo/state/providers.h>

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace dorvo::chat::answer {

/// The chat's copies to the clipboard: an answer as rich and plain text, raw text, a picture.
/// None of them throws; each says whether the clipboard holds the content afterwards.
class ClipboardService {
public:
    /// Writes to `clipboard`; pictures come through `imageClient` within `imageLimit`.
    explicit ClipboardService(std::shared_ptr<ClipboardAccess> clipboard,
                              http::HttpClient imageClient = http_images::webImageClient(),
                              std::chrono::milliseconds imageLimit = http_images::kImageTimeLimit);

    /// The markdown as plain text and HTML in one item; when that fails, the plain text alone.
    bool copyMarkdownRich(const QString &markdown);
    /// The text as it is; when the item fails, through the simple text write.
    bool copyRawText(const QString &text);
    /// The picture at `url` (http, https or a data URL) as image data, with an HTML img element
    /// and the URL as text; when the picture cannot be had (not within the time limit, an answer
    /// outside 200 to 299, bytes that are no picture, any other scheme), the HTML and the text.
    QCoro::Task<bool> copyImage(QString url);

private:
    std::shared_ptr<ClipboardAccess> m_clipboard;
    http::HttpClient m_imageClient;
    std::chrono::milliseconds m_imageLimit;
    http::RequestScope m_requests;  ///< the picture fetches; they end with the service
};

/// The HTML form of a copied picture: an img element with the URL (escaped for the attribute).
QString imageHtml(const QString &url);

/// The app's one clipboard service over the system clipboard, made on first use.
extern const state::Provider<std::shared_ptr<ClipboardService>> clipboardServiceProvider;

}  // namespace dorvo::chat::answer
