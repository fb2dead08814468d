/*
 * Keeps the one host messenger that the channels go through and builds on it the secure store, the
 * browser session and the stream of incoming links. setHostMessenger has to run before the two
 * factories without arguments, which throw otherwise, while IncomingLinks::instance() answers
 * null. The messenger is held weakly, so once it is destroyed the slot reads as if none had been
 * set.
 */
#include "dorvo/oidc/host_channels.h"
#include "dorvo/oidc/incoming_links.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/event_channel.h>

#include <QLoggingCategory>
#include <QPointer>

namespace dorvo::oidc {

Q_LOGGING_CATEGORY(lcHostChannels, "dorvo.oidc.host")

namespace {

const QString kLinksChannel = QStringLiteral("ai.dorvo/web_auth_session/links");

QPointer<engine::BinaryMessenger> &messengerSlot()
{
    static QPointer<engine::BinaryMessenger> slot;
    return slot;
}

engine::BinaryMessenger *requireHostMessenger(const char *what)
{
    engine::BinaryMessenger *messenger = messengerSlot().data();
    if (!messenger)
        throw std::logic_error(std::string(what) + " is created before the engine's channels are installed");
    return messenger;
}

}  // namespace

void setHostMessenger(engine::BinaryMessenger *messenger)
{
    messengerSlot() = messenger;
}

engine::BinaryMessenger *hostMessenger()
{
    return messengerSlot().data();
}

std::shared_ptr<SecureStore> createChannelSecureStore()
{
    return createChannelSecureStore(requireHostMessenger("The secure store"));
}

std::shared_ptr<BrowserSession> createChannelBrowserSession()
{
    return createChannelBrowserSession(requireHostMessenger("The browser session"));
}

// With a null messenger the object exists but listens to nothing. The event callback holds a weak
// pointer, so an event that arrives after destruction is dropped, as is one that is not text or
// not a strictly valid URL.
IncomingLinks::IncomingLinks(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_messenger(messenger)
{
    if (!messenger)
        return;
    engine::StreamCallbacks callbacks;
    QPointer<IncomingLinks> self(this);
    callbacks.onEvent = [self](const engine::EncodableValue &event) {
        const auto *text = event.getIf<QString>();
        if (!self || !text)
            return;
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid())
            emit self->linkReceived(url);
    };
    callbacks.onError = [](const engine::MethodResponse &error) {
        qCWarning(lcHostChannels) << "The links channel failed:" << error.code << error.message;
    };
    engine::EventChannel(messenger, kLinksChannel).listen({}, std::move(callbacks));
}

IncomingLinks::~IncomingLinks()
{
    // When the messenger's own destruction deletes this child, the weak pointer is already null
    // and the cancel is skipped.
    if (m_messenger)
        engine::EventChannel(m_messenger, kLinksChannel).cancel();
}

IncomingLinks *IncomingLinks::instance()
{
    // The messenger is the parent and deletes the links with itself, which turns this pointer
    // null.
    static QPointer<IncomingLinks> links;
    engine::BinaryMessenger *messenger = hostMessenger();
    if (!messenger)
        return nullptr;
    // A new engine (tests) gets new links; the old ones went with their messenger.
    if (!links || links->m_messenger != messenger)
        links = new IncomingLinks(messenger, messenger);
    return links;
}

}  // namespace dorvo::oidc

#include "dorvo/oidc/moc_incoming_links.cpp"
