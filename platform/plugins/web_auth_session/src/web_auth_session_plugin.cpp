/*
 * Carries a sign-in or sign-out through the system browser and routes the URLs that come back. An
 * authenticate call stores its pending result in m_step and opens the page; the answer comes
 * later, when the inbox hands over a URL whose scheme matches, or when the step is cancelled or
 * replaced. Set-up links that no step claims go to the link event sink, or wait in m_heldLinks
 * until a listener attaches. At most one step waits at a time.
 */
#include "dorvo/plugins/web_auth_session_plugin.h"

#include "dorvo/plugins/url_inbox.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>

#include <utility>

namespace dorvo::plugins {

Q_LOGGING_CATEGORY(lcWebAuth, "dorvo.plugins.web_auth_session")

namespace {

// Gives null when the arguments are not a map, the key is absent or its value is not a string, so
// callers need one check for all three. The pointer refers into `arguments` and must not outlive
// it.
const QString *textArgument(const engine::EncodableValue &arguments, const char *name)
{
    const auto *map = arguments.getIf<engine::EncodableMap>();
    const engine::EncodableValue *value = map ? map->find(name) : nullptr;
    return value ? value->getIf<QString>() : nullptr;
}

}  // namespace

void WebAuthSessionPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(
        std::make_unique<WebAuthSessionPlugin>(registrar->messenger(), UrlInbox::shared(), &openInBrowser));
}

bool WebAuthSessionPlugin::openInBrowser(const QUrl &url)
{
    const QString command = qEnvironmentVariable(kBrowserVariable);
    if (command.trimmed().isEmpty())
        return QDesktopServices::openUrl(url);
    QStringList arguments = QProcess::splitCommand(command);
    const QString program = arguments.takeFirst();
    // Appended after the split, so the URL stays one argument whatever it contains: "viewer --new"
    // runs viewer with "--new" and the URL.
    arguments.append(url.toString(QUrl::FullyEncoded));
    if (!QProcess::startDetached(program, arguments)) {
        qCWarning(lcWebAuth) << "The browser command" << program << "could not be started";
        return false;
    }
    return true;
}

WebAuthSessionPlugin::WebAuthSessionPlugin(engine::BinaryMessenger *messenger, UrlInbox *inbox, Opener opener)
    : m_messenger(messenger), m_opener(std::move(opener))
{
    engine::MethodChannel(messenger, QString::fromLatin1(kChannel))
        .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResult &result) {
            handle(call, result);
        });
    engine::StreamHandler links;
    links.onListen = [this](const engine::EncodableValue &, engine::EventSink sink) -> std::optional<engine::StreamError> {
        // The sink must be set before the held links are replayed, or sendLink would put them back
        // into m_heldLinks.
        m_links = sink;
        const QList<QUrl> held = std::exchange(m_heldLinks, {});
        for (const QUrl &url : held)
            sendLink(url);
        return std::nullopt;
    };
    links.onCancel = [this](const engine::EncodableValue &) -> std::optional<engine::StreamError> {
        m_links.reset();
        return std::nullopt;
    };
    engine::EventChannel(messenger, QString::fromLatin1(kLinksChannel)).setStreamHandler(links);
    if (inbox)
        connect(inbox, &UrlInbox::received, this, &WebAuthSessionPlugin::receive);
}

WebAuthSessionPlugin::~WebAuthSessionPlugin()
{
    if (!m_messenger)
        return;
    // Both handlers capture `this`, so they are removed while the messenger still exists.
    engine::MethodChannel(m_messenger, QString::fromLatin1(kChannel)).setMethodCallHandler({});
    engine::EventChannel(m_messenger, QString::fromLatin1(kLinksChannel)).setStreamHandler(std::nullopt);
}

void WebAuthSessionPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    if (call.method == QLatin1String("authenticate")) {
        authenticate(call.arguments, result);
    } else if (call.method == QLatin1String("cancel")) {
        cancelStep();
        result.success();
    } else {
        result.notImplemented();
    }
}

void WebAuthSessionPlugin::authenticate(const engine::EncodableValue &arguments, const engine::MethodResult &result)
{
    const QString *text = textArgument(arguments, "url");
    const QString *scheme = textArgument(arguments, "callbackUrlScheme");
    const QUrl url = text ? QUrl(*text, QUrl::StrictMode) : QUrl();
    // Only web pages: anything else would let a caller start arbitrary handlers of the desktop.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        !scheme || scheme->isEmpty()) {
        result.error(QStringLiteral("invalid-arguments"),
                     QStringLiteral("authenticate needs an http(s) \"url\" and a \"callbackUrlScheme\""));
        return;
    }
    // Runs only after the arguments passed, so an invalid request leaves a waiting step alone.
    cancelStep();
    // Stored before the browser opens, so a redirect arriving during m_opener finds its step. QUrl
    // reports schemes in lower case, hence toLower: "My.App" would otherwise never match "my.app".
    m_step = Step{scheme->toLower(), result};
    if (!m_opener(url)) {
        m_step.reset();
        result.error(QStringLiteral("open-failed"), QStringLiteral("The browser could not be opened"));
    }
}

void WebAuthSessionPlugin::cancelStep()
{
    if (!m_step)
        return;
    // Emptied before answering, so a new step started from within the answer is not wiped.
    const Step step = *std::exchange(m_step, std::nullopt);
    step.result.error(QString::fromLatin1(kCanceledCode), QStringLiteral("The browser step was cancelled"));
}

void WebAuthSessionPlugin::receive(const QUrl &url)
{
    // Checked before the set-up scheme, so a step waiting for that scheme takes the URL instead of
    // App's listener.
    if (m_step && url.scheme() == m_step->callbackScheme) {
        const Step step = *std::exchange(m_step, std::nullopt);
        step.result.success(url.toString(QUrl::FullyEncoded));
        return;
    }
    if (url.scheme() == QLatin1String(UrlInbox::kSetupScheme)) {
        sendLink(url);
        return;
    }
    // A redirect after its step ended (cancelled, replaced, or a sign-out that stopped waiting).
    qCInfo(lcWebAuth) << "A redirect arrived while no browser step waits; it is dropped";
}

void WebAuthSessionPlugin::sendLink(const QUrl &url)
{
    if (m_links) {
        m_links->success(url.toString(QUrl::FullyEncoded));
        return;
    }
    // With 8 links held, a ninth removes the first and the count stays at 8.
    if (m_heldLinks.size() >= kMaxHeldLinks) {
        qCWarning(lcWebAuth) << "Too many links before App listens; dropping the oldest";
        m_heldLinks.removeFirst();
    }
    m_heldLinks.append(url);
}

}  // namespace dorvo::plugins

#include "dorvo/plugins/moc_web_auth_session_plugin.cpp"
