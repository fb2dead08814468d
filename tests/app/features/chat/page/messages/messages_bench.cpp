// The message list's surroundings for Qt Quick tests: a conversation state over the stand-in core
// API with a fake answer stream and a frame clock the test advances, and the English texts.
#include "../../state/chat_fixture.h"

#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/texts.h>
#include <dorvo/chat/state/thread_history.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

#include <memory>
#include <vector>

namespace dorvo::chat::testing {

/// A fresh conversation state for each start(), made the QML engine's container; earlier ones
/// live on until the bench goes, so views a test left behind never reach a destroyed container.
class MessagesBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// The texts the views show (English).
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)
    /// The current container.
    Q_PROPERTY(dorvo::state::Container *container READ container NOTIFY started)

public:
    explicit MessagesBench(QObject *parent = nullptr)
        : QObject(parent), m_texts(new shell::AppTexts(shell::lookupAppLocalizations(QStringLiteral("en")), this))
    {
    }
    ~MessagesBench() override
    {
        if (QQmlEngine *engine = qmlEngine(this))
            state::Container::setForEngine(*engine, nullptr);
    }

    shell::AppTexts *texts() const { return m_texts; }
    state::Container *container() const { return m_fixtures.empty() ? nullptr : &m_fixtures.back()->container; }

    void classBegin() override {}
    void componentComplete() override { start(); }

    /// A fresh container.
    Q_INVOKABLE void start()
    {
        m_fixtures.push_back(std::make_unique<ChatFixture>());
        if (QQmlEngine *engine = qmlEngine(this))
            state::Container::setForEngine(*engine, container());
        emit started();
    }
    /// Every thread's history is `count` messages, questions and answers in turn; an answer has
    /// `paragraphs` paragraphs, each its number and a few lines of text.
    Q_INVOKABLE void serveHistory(int count, int paragraphs = 3)
    {
        json messages = json::array();
        for (int i = 0; i < count; ++i) {
            const bool question = i % 2 == 0;
            std::string content = "Message " + std::to_string(i) + ".";
            for (int p = 0; !question && p < paragraphs; ++p)
                content += "\n\nParagraph " + std::to_string(p) +
                           " of the answer, long enough to wrap over more than one line in a column of "
                           "moderate width, as answers do.";
            messages.push_back({{"role", question ? "USER" : "ASSISTANT"},
                                {"content", content},
                                {"createdAt", "2024-03-07T10:00:00.000Z"},
                                {"metadata", {{"sources", json::array()}}}});
        }
        fixture().backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", ok(messages));
    }
    /// True once the history of `threadId` has a value.
    Q_INVOKABLE bool historyLoaded(const QString &threadId)
    {
        auto *history = container()->read(threadHistoryProvider(threadId.isEmpty() ? ThreadKey() : ThreadKey(threadId)));
        return history->hasValue() && !history->isLoading();
    }
    /// Sends `text` in the conversation of `threadId` (empty: the new chat); whether it streams.
    Q_INVOKABLE bool send(const QString &threadId, const QString &text)
    {
        ChatFixture &f = fixture();
        return f.send(f.chat(threadId.isEmpty() ? std::nullopt : std::optional(threadId)), text);
    }
    /// The running answer receives `text`, and a frame passes.
    Q_INVOKABLE void chunk(const QString &text)
    {
        if (auto stream = fixture().lastStream())
            stream->event(contentEvent("TEXT_CHUNK", text.toStdString()));
        fixture().clock->tick();
    }
    /// The running answer ends.
    Q_INVOKABLE void finish()
    {
        if (auto stream = fixture().lastStream())
            stream->end();
    }

signals:
    void started();

private:
    ChatFixture &fixture() { return *m_fixtures.back(); }

    std::vector<std::unique_ptr<ChatFixture>> m_fixtures;
    shell::AppTexts *m_texts;
};

}  // namespace dorvo::chat::testing

namespace {
void registerMessagesBench()
{
    qmlRegisterType<dorvo::chat::testing::MessagesBench>("Dorvo.Test.Messages", 1, 0, "MessagesBench");
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerMessagesBench)

#include "messages_bench.moc"
