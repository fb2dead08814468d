// The message list's rows: newest first, found by key, inserted and removed but never reset, and
// held still while the reader is away from the newest end.
#include "../../state/chat_fixture.h"

#include <dorvo/chat/page/messages/chat_message_list_model.h>
#include <dorvo/chat/state/chat_message_value.h>
#include <dorvo/chat/state/message_state.h>
#include <dorvo/chat/state/thread_history.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace dorvo::chat::testing {
namespace {

// Checks the message list model against a conversation fixture with canned history, a fake answer
// stream and a clock ticked by hand. A test serves the history, builds the model, waits until the
// load shows, and only then attaches signal spies, so the first fill is not counted. Changes then
// come through the history notifier, a reload or stream events, and are read back through the
// model's rows and signals. History is stored oldest first while row 0 is the newest, so expected
// lists run backwards.
json messageJson(const std::string &role, const std::string &content)
{
    return {{"role", role},
            {"content", content},
            {"createdAt", "2024-03-07T10:00:00.000Z"},
            {"metadata", {{"sources", json::array()}}}};
}

class ChatMessageListModelTest : public ::testing::Test {
protected:
    ChatFixture f;
    std::unique_ptr<ChatMessageListModel> model;

    // The model works on the fixture's container, so it is destroyed first, while that container
    // still exists.
    ~ChatMessageListModelTest() override { model.reset(); }

    /// A model of `threadId`, complete as QML leaves it.
    ChatMessageListModel *makeModel(const QString &threadId, bool placeholder = false)
    {
        // Replaces any earlier model, so a pointer from a previous call dangles afterwards.
        // Container, thread and placeholder flag are all set before componentComplete(), as QML
        // sets properties before completion.
        model = std::make_unique<ChatMessageListModel>();
        model->setContainer(&f.container);
        model->setThreadId(threadId);
        model->setPlaceholder(placeholder);
        model->componentComplete();
        return model.get();
    }
    // Contents go in oldest first and roles alternate from USER: {"q1", "a1", "q2"} becomes USER,
    // ASSISTANT, USER. The answer holds for every thread id and affects later requests only, so
    // call it before the load it is meant for.
    void serveHistory(const std::vector<std::string> &contents)
    {
        json messages = json::array();
        for (std::size_t i = 0; i < contents.size(); ++i)
            messages.push_back(messageJson(i % 2 == 0 ? "USER" : "ASSISTANT", contents[i]));
        f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", ok(messages));
    }
    // Reads through data() and the role, the way a view does. A variant without a message yields a
    // default-constructed value.
    static ChatMessageValue messageAt(ChatMessageListModel *m, int row)
    {
        return m->data(m->index(row), ChatMessageListModel::MessageRole).value<ChatMessageValue>();
    }
    static QString contentAt(ChatMessageListModel *m, int row) { return messageAt(m, row).content(); }
    static bool streamingAt(ChatMessageListModel *m, int row)
    {
        return m->data(m->index(row), ChatMessageListModel::IsStreamingRole).toBool();
    }
    // Collects from row 0 up, so a history of q1, a1 reads back as {"a1", "q1"}.
    static QStringList contents(ChatMessageListModel *m)
    {
        QStringList all;
        for (int row = 0; row < m->rowCount(); ++row)
            all.append(contentAt(m, row));
        return all;
    }
};

TEST_F(ChatMessageListModelTest, ALoadedThreadListsItsMessagesNewestFirstAndFindsThemByKey)
{
    serveHistory({"q1", "a1", "q2", "a2"});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"));
    ASSERT_TRUE(ChatFixture::eventually([m] { return m->rowCount() == 4; }));
    EXPECT_EQ(contents(m), QStringList({"a2", "q2", "a1", "q1"}));
    EXPECT_EQ(messageAt(m, 0).role(), QStringLiteral("ASSISTANT"));
    EXPECT_EQ(messageAt(m, 3).role(), QStringLiteral("USER"));

    const QStringList keys = f.container.read(threadHistoryProvider(QStringLiteral("t1")))->keys();
    for (int position = 0; position < keys.size(); ++position) {
        SCOPED_TRACE(position);
        const int row = m->indexOfKey(keys[position]);
        // The history's keys run oldest first: with four of them, position 0 is row 3 and position
        // 3 is row 0.
        EXPECT_EQ(row, keys.size() - 1 - position);
        EXPECT_EQ(m->keyAt(row), keys[position]);
        EXPECT_EQ(m->data(m->index(row), ChatMessageListModel::MessageKeyRole).toString(), keys[position]);
    }
    EXPECT_EQ(m->indexOfKey(QStringLiteral("not-a-key")), -1);
    // Row 4 is one past the last of four rows and gives an empty key instead of failing.
    EXPECT_EQ(m->keyAt(4), QString());
}

TEST_F(ChatMessageListModelTest, AddedMessagesAreInsertedAtTheNewestEndWithoutAReset)
{
    serveHistory({"q1", "a1"});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"));
    ASSERT_TRUE(ChatFixture::eventually([m] { return m->rowCount() == 2; }));
    // Kept to show that the insertion shifts this message from row 1 to row 2 under the same key.
    const QString oldest = m->keyAt(1);
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);

    ThreadHistoryNotifier *history = f.container.read(threadHistoryProvider(QStringLiteral("t1")));
    test::runTask(history->put(QStringLiteral("k3"), fromJson<api::ChatMessageDto>(messageJson("USER", "q2"))));

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, so 0 and 0 mean a single
    // row at the newest end.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    EXPECT_EQ(changed.count(), 0);  // the rows above are left alone
    EXPECT_EQ(contents(m), QStringList({"q2", "a1", "q1"}));
    EXPECT_EQ(m->indexOfKey(QStringLiteral("k3")), 0);
    EXPECT_EQ(m->indexOfKey(oldest), 2);

    // A put under a known key changes that row in place.
    test::runTask(history->put(QStringLiteral("k3"), fromJson<api::ChatMessageDto>(messageJson("USER", "q2 edited"))));
    // Still the one insertion from before: the edit shows up as dataChanged only.
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(contentAt(m, 0), QStringLiteral("q2 edited"));
}

TEST_F(ChatMessageListModelTest, AReloadedHistoryReplacesTheRowsWithoutAReset)
{
    serveHistory({"q1", "a1"});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"));
    ASSERT_TRUE(ChatFixture::eventually([m] { return m->rowCount() == 2; }));
    const QString before = m->keyAt(0);
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);

    serveHistory({"q1", "a1", "q2"});
    // The new answer is already in place, so the refetch triggered here brings three messages
    // where there were two.
    f.container.invalidate(threadHistoryFetchProvider(QStringLiteral("t1")));
    ASSERT_TRUE(ChatFixture::eventually([m] { return m->rowCount() == 3; }));

    EXPECT_EQ(resets.count(), 0);
    // The rows are swapped as a whole, not compared: rows 0 to 1 go and rows 0 to 2 come, although
    // q1 and a1 have the same text in both histories.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(contents(m), QStringList({"q2", "a1", "q1"}));
    EXPECT_EQ(m->indexOfKey(before), -1);  // the keys are made anew
}

TEST_F(ChatMessageListModelTest, AStreamedAnswerShowsTheStreamThenTheStoredMessage)
{
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    serveHistory({});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"));
    // An empty history has zero rows before and after loading, so the wait looks at the provider's
    // value instead of rowCount().
    ASSERT_TRUE(ChatFixture::eventually([&] {
        return f.container.read(threadHistoryProvider(QStringLiteral("t1")))->hasValue();
    }));
    QSignalSpy streaming(m, &ChatMessageListModel::isStreamingChanged);

    ASSERT_TRUE(f.send(chat, QStringLiteral("Who approves leave?")));
    // Sending adds two rows at once: the question at row 1 and, above it at row 0, the answer that
    // is still to be filled.
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_TRUE(m->isStreaming());
    EXPECT_EQ(streaming.count(), 1);
    EXPECT_EQ(contentAt(m, 1), QStringLiteral("Who approves leave?"));
    EXPECT_FALSE(streamingAt(m, 1));
    EXPECT_TRUE(streamingAt(m, 0));
    EXPECT_EQ(messageAt(m, 0).role(), QStringLiteral("ASSISTANT"));

    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    f.lastStream()->event(contentEvent("TEXT_CHUNK", "Your "));
    f.lastStream()->event(contentEvent("TEXT_CHUNK", "team lead."));
    EXPECT_EQ(changed.count(), 0);  // chunks reach the row with the frame, once per frame
    f.clock->tick();
    // Two chunks before one tick make one dataChanged carrying the joined text.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(contentAt(m, 0), QStringLiteral("Your team lead."));
    const int updatesWhileStreaming = m->rowUpdates();

    f.lastStream()->event(contentEvent("END", ""));
    ASSERT_TRUE(ChatFixture::eventually([m] { return !m->isStreaming(); }));
    EXPECT_FALSE(streamingAt(m, 0));
    EXPECT_EQ(contentAt(m, 0), QStringLiteral("Your team lead."));
    EXPECT_EQ(contentAt(m, 1), QStringLiteral("Who approves leave?"));
    // Ending the stream must update the row once more, since its streaming flag turns off even
    // though the text stays the same.
    EXPECT_GT(m->rowUpdates(), updatesWhileStreaming);
    // The spy has run since before the first chunk, so this covers the whole answer: the question
    // at row 1 was not touched.
    for (const auto &args : changed)
        EXPECT_EQ(args[0].toModelIndex().row(), 0) << "a finished row was told to change";
}

TEST_F(ChatMessageListModelTest, RowsHoldWhatTheyShowedWhileTheReaderIsAway)
{
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    serveHistory({"q1", "a1"});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"));
    ASSERT_TRUE(ChatFixture::eventually([m] { return m->rowCount() == 2; }));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q2")));
    f.lastStream()->event(contentEvent("TEXT_CHUNK", "Seen"));
    f.clock->tick();
    ASSERT_EQ(contentAt(m, 0), QStringLiteral("Seen"));

    // From here the answer row keeps "Seen" and its streaming flag, whatever the stream delivers.
    m->setAtNewest(false);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    f.lastStream()->event(contentEvent("TEXT_CHUNK", " and more"));
    f.clock->tick();
    // A second frame shows that the hold lasts, and is not just one skipped update.
    f.lastStream()->event(contentEvent("TEXT_CHUNK", " and the end"));
    f.clock->tick();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(contentAt(m, 0), QStringLiteral("Seen"));
    EXPECT_TRUE(streamingAt(m, 0));

    // A message added while away is shown as it is: it has shown nothing yet.
    ThreadHistoryNotifier *history = f.container.read(threadHistoryProvider(QStringLiteral("t1")));
    test::runTask(history->put(QStringLiteral("late"), fromJson<api::ChatMessageDto>(messageJson("USER", "late"))));
    EXPECT_EQ(contentAt(m, 0), QStringLiteral("late"));
    // The late message takes row 0 and pushes the held answer to row 1, which still shows its old
    // text.
    EXPECT_EQ(contentAt(m, 1), QStringLiteral("Seen"));

    m->setAtNewest(true);
    // Both held chunks arrive in one dataChanged. The spy dates from before the late message, so
    // inserting that raised none either.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(contentAt(m, 1), QStringLiteral("Seen and more and the end"));

    // Back at the end the row follows every frame again.
    f.lastStream()->event(contentEvent("TEXT_CHUNK", "!"));
    f.clock->tick();
    EXPECT_EQ(contentAt(m, 1), QStringLiteral("Seen and more and the end!"));
}

TEST_F(ChatMessageListModelTest, AnAnswerThatEndsWhileAwayIsShownFinishedOnReturn)
{
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    serveHistory({});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"));
    ASSERT_TRUE(ChatFixture::eventually([&] {
        return f.container.read(threadHistoryProvider(QStringLiteral("t1")))->hasValue();
    }));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    f.lastStream()->event(contentEvent("TEXT_CHUNK", "part"));
    f.clock->tick();
    m->setAtNewest(false);
    f.lastStream()->event(contentEvent("TEXT_CHUNK", " two"));
    f.lastStream()->event(contentEvent("END", ""));
    ASSERT_TRUE(ChatFixture::eventually([m] { return !m->isStreaming(); }));
    // The two flags differ here: isStreaming() follows the conversation and is already false,
    // while the held row still reports what it last showed.
    EXPECT_TRUE(streamingAt(m, 0));
    EXPECT_EQ(contentAt(m, 0), QStringLiteral("part"));

    m->setAtNewest(true);
    // Returning releases text and flag together, without another clock tick.
    EXPECT_FALSE(streamingAt(m, 0));
    EXPECT_EQ(contentAt(m, 0), QStringLiteral("part two"));
}

TEST_F(ChatMessageListModelTest, ThePlaceholderShowsFourFinishedSampleMessages)
{
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    serveHistory({"q"});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"), true);
    // Checked without waiting, as the samples need no load. The served history has one message, so
    // four rows cannot come from it.
    ASSERT_EQ(m->rowCount(), 4);
    const QStringList roles = {"ASSISTANT", "USER", "ASSISTANT", "USER"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // Keys count down with the row: row 0 has key "4" and row 3 has key "1".
        EXPECT_EQ(m->keyAt(row), QString::number(4 - row));
        EXPECT_EQ(messageAt(m, row).role(), roles[row]);
        EXPECT_FALSE(messageAt(m, row).content().isEmpty());
        EXPECT_FALSE(streamingAt(m, row));
    }
    EXPECT_EQ(contentAt(m, 0), contentAt(m, 2));
    EXPECT_EQ(contentAt(m, 1), contentAt(m, 3));
    EXPECT_EQ(f.requestsTo("GET", "/chat/threads/{chatThreadId}/history"), 0);

    // The conversation streaming does not make a sample row a streamed one, nor add rows.
    ASSERT_TRUE(f.send(chat, QStringLiteral("q2")));
    // The model-wide flag follows the real conversation even while the rows are samples.
    EXPECT_TRUE(m->isStreaming());
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_FALSE(streamingAt(m, 0));
}

TEST_F(ChatMessageListModelTest, AnotherThreadReplacesTheRowsAndTheCountersCountWhatViewsReport)
{
    serveHistory({"q1", "a1"});
    ChatMessageListModel *m = makeModel(QStringLiteral("t1"));
    ASSERT_TRUE(ChatFixture::eventually([m] { return m->rowCount() == 2; }));
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    // Served before the thread changes, so the load for t2 gets one message and a row count of 1
    // tells it from t1's two rows.
    serveHistory({"other"});
    m->setThreadId(QStringLiteral("t2"));
    ASSERT_TRUE(ChatFixture::eventually([m] { return m->rowCount() == 1; }));
    EXPECT_EQ(contents(m), QStringList({"other"}));
    EXPECT_EQ(resets.count(), 0);

    m->noteRowBuilt(QStringLiteral("a"));
    m->noteRowBuilt(QStringLiteral("b"));
    m->noteRowBuilt(QStringLiteral("a"));
    m->noteRowLaidOut(QStringLiteral("a"));
    // Key "a" is built twice and "b" once: three builds in total, two at most for one key. The
    // layout is counted apart from them.
    EXPECT_EQ(m->rowBuilds(), 3);
    EXPECT_EQ(m->maxBuildsPerKey(), 2);
    EXPECT_EQ(m->rowLayouts(), 1);
    m->resetCounters();
    EXPECT_EQ(m->rowBuilds(), 0);
    EXPECT_EQ(m->maxBuildsPerKey(), 0);
    EXPECT_EQ(m->rowLayouts(), 0);
    EXPECT_EQ(m->rowUpdates(), 0);
}

}  // namespace
}  // namespace dorvo::chat::testing
