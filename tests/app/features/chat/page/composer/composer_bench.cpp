// The QML side of the composer's Quick tests: ComposerBench sets up the composer's surroundings
// (ComposerFixture) as the container of the test's QML engine and lets the test play the server.
#include "composer_fixture.h"

#include <dorvo/shell/texts.h>

#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtQml>

namespace dorvo::chat::testing {

class ComposerBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// The texts the views show (English).
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)
    /// Every URL handed to the platform, fully encoded.
    Q_PROPERTY(QStringList openedUrls READ openedUrls)
    /// How many answer streams were opened.
    Q_PROPERTY(int streamCount READ streamCount)
    /// The question of the last stream, or empty.
    Q_PROPERTY(QString lastQuestion READ lastQuestion)
    /// The focus room of the last stream's settings, or empty.
    Q_PROPERTY(QString lastFocusRoom READ lastFocusRoom)
    /// Why the last stream was cancelled, or empty while it was not.
    Q_PROPERTY(QString lastCancelReason READ lastCancelReason)
    /// Frames the composer waits for.
    Q_PROPERTY(int pendingFrames READ pendingFrames)

public:
    explicit ComposerBench(QObject *parent = nullptr)
        : QObject(parent), m_texts(new shell::AppTexts(shell::lookupAppLocalizations(QStringLiteral("en")), this))
    {
    }

    void classBegin() override {}
    void componentComplete() override { reset(); }

    /// Starts over with fresh state (no drafts, no streams, nothing loaded); views created from now
    /// on use it. The state before is kept until the bench goes, as views of it may still be on
    /// their way out.
    Q_INVOKABLE void reset()
    {
        m_holds.clear();
        if (m_fixture)
            m_retired.push_back(std::move(m_fixture));
        m_fixture = std::make_unique<ComposerFixture>();
        state::Container::setForEngine(*qmlEngine(this), &m_fixture->container);
    }

    shell::AppTexts *texts() const { return m_texts; }
    QStringList openedUrls() const { return m_fixture->desktop->opened; }
    int streamCount() const { return int(m_fixture->streams.size()); }
    QString lastQuestion() const
    {
        const auto stream = last();
        return stream ? QString::fromStdString(stream->request->userMessage()) : QString();
    }
    QString lastFocusRoom() const
    {
        const auto stream = last();
        if (!stream)
            return {};
        const auto &settings = stream->request->chatSettings();
        return settings.focusRoomId() ? QString::fromStdString(*settings.focusRoomId()) : QString();
    }
    QString lastCancelReason() const
    {
        const auto stream = last();
        return stream && stream->cancelReason ? stream->cancelReason->value_or(QString()) : QString();
    }
    int pendingFrames() const { return int(m_fixture->clock->pending()); }

    /// Draws one frame of the chat's frame clock.
    Q_INVOKABLE void tick() { m_fixture->clock->tick(); }
    /// The server ends the last answer.
    Q_INVOKABLE void endStream()
    {
        if (const auto stream = last())
            stream->end();
    }
    /// The conversation's draft ("" = the new chat).
    Q_INVOKABLE QString draft(const QString &threadId) const
    {
        return m_fixture->container.read(composerDraftProvider(key(threadId)))->state();
    }
    /// Sets the conversation's draft from outside the composer (as a message's reuse button does).
    Q_INVOKABLE void setDraft(const QString &threadId, const QString &text)
    {
        m_fixture->container.read(composerDraftProvider(key(threadId)))->set(text);
    }
    /// The privacy-policy address of the remote configuration from now on.
    Q_INVOKABLE void setPrivacyPolicy(const QString &url)
    {
        *m_fixture->privacyPolicy = url;
        m_fixture->container.invalidate(shell::configProvider);
    }
    /// The answer to loading the focus room: its title, a failure (status >= 400), or none for
    /// `delayMs` milliseconds first.
    Q_INVOKABLE void answerFocusRoom(const QString &title, int status = 200, int delayMs = 0)
    {
        test::CannedResponse answer =
            status >= 400 ? apiError(status, "focus_room_not_found") : ok(focusRoomJson("fr1", title.toStdString()));
        if (delayMs > 0)
            answer = test::CannedResponse::afterDelay(std::chrono::milliseconds(delayMs), answer);
        m_fixture->backend.setResponse("GET", "/focus-rooms/{focusRoomId}", answer);
    }

    /// Holds the settings of a conversation as the page's controls do, so they load and stay.
    Q_INVOKABLE void holdSettings(const QString &focusRoomId, const QString &threadId)
    {
        m_holds.push_back(m_fixture->container.hold(chatSettingsProvider(ChatKey{key(focusRoomId), key(threadId)})));
    }
    /// The focus room in a conversation's settings, or empty.
    Q_INVOKABLE QString settingsFocusRoom(const QString &focusRoomId, const QString &threadId) const
    {
        return m_fixture->container.read(chatSettingsProvider(ChatKey{key(focusRoomId), key(threadId)}))->focusRoomIdText();
    }

private:
    static std::optional<QString> key(const QString &threadId)
    {
        return threadId.isEmpty() ? std::nullopt : std::optional(threadId);
    }
    std::shared_ptr<FakeStream> last() const
    {
        return m_fixture->streams.empty() ? nullptr : m_fixture->streams.back();
    }

    shell::AppTexts *m_texts;
    std::vector<std::unique_ptr<ComposerFixture>> m_retired;
    std::unique_ptr<ComposerFixture> m_fixture;
    std::vector<state::Subscription> m_holds;
};

}  // namespace dorvo::chat::testing

namespace {

void registerComposerBench()
{
    qmlRegisterType<dorvo::chat::testing::ComposerBench>("Dorvo.Test.Composer", 1, 0, "ComposerBench");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerComposerBench)

#include "composer_bench.moc"
