/*
 * Decides by scheme and host alone whether a server address is accepted, without any network
 * lookup.
 */
#include "dorvo/shell/server_urls.h"

#include <QHostAddress>
#include <QUrl>

namespace dorvo::shell {

bool isAllowedServerUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = parsed.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A name that is not a numeric address gives a null address here and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace dorvo::shell
