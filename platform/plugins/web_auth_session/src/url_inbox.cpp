#include "dorvo/plugins/url_inbox.h"

#include <QLoggingCategory>

namespace dorvo::plugins {

Q_LOGGING_CATEGORY(lcUrlInbox, "dorvo.plugins.web_auth_session")

UrlInbox *UrlInbox::shared()
{
    // Lives until the process ends; it holds no resources.
    static auto *inbox = new UrlInbox();
    return inbox;
}

bool UrlInbox::accepts(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String(kAppScheme) && scheme != QLatin1String(kSetupScheme))
        return false;
    return url.toEncoded().size() <= kMaxUrlLength;
}

QUrl UrlInbox::urlFromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].size() > kMaxUrlLength)
            continue;
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (accepts(url))
            return url;
    }
    return {};
}

void UrlInbox::deliver(const QUrl &url)
{
    if (!accepts(url)) {
        // The URL itself may carry a code or a configuration: log only what kind it was.
        qCWarning(lcUrlInbox) << "Ignoring a handed URL with scheme" << url.scheme();
        return;
    }
    emit received(url);
}

}  // namespace dorvo::plugins

#include "dorvo/plugins/moc_url_inbox.cpp"
