#include "dorvo/oidc/host_channels.h"
#include "dorvo/oidc/user_manager.h"

#include "channel_browser_step.h"

#include <dorvo/engine/method_channel.h>

#include <QCoroSignal>
#include <QPointer>

#include <stdexcept>

namespace dorvo::oidc {

namespace {

const QString kChannel = QStringLiteral("ai.dorvo/web_auth_session");
const QString kCanceledCode = QStringLiteral("CANCELED");

std::exception_ptr errorOf(const engine::MethodResponse &response)
{
    if (response.isError() && response.code == kCanceledCode)
        return std::make_exception_ptr(CancelledError());
    if (response.isNotImplemented())
        return std::make_exception_ptr(
            std::runtime_error("browser step: the host has no web-authentication session"));
    return std::make_exception_ptr(std::runtime_error(
        "browser step failed: " + (response.code + QStringLiteral(" ") + response.message).toStdString()));
}

QCoro::Task<QUrl> awaitStep(std::shared_ptr<detail::BrowserStep> step)
{
    if (!step->done())
        co_await qCoro(step.get(), &detail::BrowserStep::finished);
    co_return step->result();
}

/// The browser step through the host's web-authentication channel. One step at a time: a new
/// one, or cancel(), ends the waiting one with CancelledError at once.
class ChannelBrowserSession final : public BrowserSession {
public:
    explicit ChannelBrowserSession(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

    ~ChannelBrowserSession() override
    {
        // The awaiting coroutine belongs to an owner that is going too: it is not resumed. The
        // host only has to stop waiting for the redirect.
        if (m_step)
            tellHostToCancel();
    }

    bool waiting() const override { return m_step != nullptr; }

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override
    {
        // The host ends the earlier step itself when the new one arrives; here its caller learns
        // of it at once.
        if (m_step)
            end(m_step, std::make_exception_ptr(CancelledError()));
        auto step = std::make_shared<detail::BrowserStep>();
        if (!m_messenger) {
            step->fail(std::make_exception_ptr(std::runtime_error("browser step: the engine's channels are closed")));
            return awaitStep(step);
        }
        m_step = step;
        emit waitingChanged();
        QPointer<ChannelBrowserSession> self(this);
        std::weak_ptr<detail::BrowserStep> weakStep = step;
        const auto onAnswer = [self, weakStep](const engine::MethodResponse &response) {
            const std::shared_ptr<detail::BrowserStep> answered = weakStep.lock();
            if (!self || !answered)
                return;
            if (response.isSuccess()) {
                const auto *text = response.result.getIf<QString>();
                const QUrl redirect = text ? QUrl(*text) : QUrl();
                if (redirect.isValid()) {
                    self->end(answered, redirect);
                    return;
                }
                self->end(answered, std::make_exception_ptr(
                                        std::runtime_error("browser step: the host answered without a URL")));
                return;
            }
            self->end(answered, errorOf(response));
        };
        // An engine that goes while the step waits would leave the answer out for good.
        connect(m_messenger, &QObject::destroyed, step.get(), [self, weakStep] {
            if (const auto closed = weakStep.lock(); self && closed)
                self->end(closed, std::make_exception_ptr(
                                      std::runtime_error("browser step: the engine's channels closed")));
        });
        engine::MethodChannel(m_messenger, kChannel)
            .invokeMethod(QStringLiteral("authenticate"),
                          engine::EncodableMap{{"url", url.toString(QUrl::FullyEncoded)},
                                               {"callbackUrlScheme", callbackScheme}},
                          onAnswer);
        return awaitStep(step);
    }

    void cancel() override
    {
        if (!m_step)
            return;
        tellHostToCancel();
        end(m_step, std::make_exception_ptr(CancelledError()));
    }

private:
    void tellHostToCancel() const
    {
        if (m_messenger)
            engine::MethodChannel(m_messenger, kChannel).invokeMethod(QStringLiteral("cancel"));
    }

    // `waiting` turns false before the awaiting caller resumes, so it never sees a stale flag.
    template <typename Outcome>
    void end(std::shared_ptr<detail::BrowserStep> step, Outcome outcome)
    {
        if (step->done())
            return;
        if (m_step == step) {
            m_step.reset();
            emit waitingChanged();
        }
        if constexpr (std::is_same_v<Outcome, QUrl>)
            step->succeed(outcome);
        else
            step->fail(outcome);
    }

    QPointer<engine::BinaryMessenger> m_messenger;
    std::shared_ptr<detail::BrowserStep> m_step;
};

}  // namespace

std::shared_ptr<BrowserSession> createChannelBrowserSession(engine::BinaryMessenger *messenger)
{
    return std::make_shared<ChannelBrowserSession>(messenger);
}

}  // namespace dorvo::oidc

#include "dorvo/oidc/moc_browser_session.cpp"
#include "moc_channel_browser_step.cpp"
