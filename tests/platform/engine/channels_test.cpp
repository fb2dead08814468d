/*
 * Exercises method calls between two linked BinaryMessenger ends, from encoded call to decoded
 * answer. Handlers are registered on one end and calls go out from the other; delivery waits for a
 * later turn of the event loop, so every test spins it through runTask or waitUntil. The fixture
 * covers answers, bad bytes and handler changes, while the lifetime tests build their own
 * messengers to destroy one mid-call or leave it unlinked.
 */
#include "engine_test_support.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace dorvo::engine {
namespace {

const QString kChannel = QStringLiteral("test/channel");

// Two linked ends, as the engine has them: "app" and "native".
class ChannelsTest : public ::testing::Test {
protected:
    ChannelsTest() { BinaryMessenger::link(app, native); }

    // Invokes `method` from the native end and waits for the answer.
    MethodResponse callFromNative(const QString &method, const EncodableValue &arguments = {})
    {
        // The temporary channel lives until the end of the full expression, so it is still there
        // while runTask waits. Handlers set through other temporary channels stay reachable
        // because they are registered with the messenger, not the channel object.
        return test::runTask(MethodChannel(&native, kChannel).call(method, arguments));
    }

    BinaryMessenger app;
    BinaryMessenger native;
};

TEST_F(ChannelsTest, AChannelWithoutHandlerAnswersNotImplemented)
{
    // The optional tells "no reply yet" from an empty reply, which is the wire form of "not
    // implemented".
    std::optional<QByteArray> reply;
    native.send(kChannel, StandardMethodCodec::encodeMethodCall({"anything", {}}),
                [&reply](const QByteArray &bytes) { reply = bytes; });
    ASSERT_TRUE(test::waitUntil([&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->isEmpty());

    EXPECT_EQ(callFromNative("anything"), MethodResponse::notImplemented());

    // A handler on the sending end does not count: messages go to the other end.
    MethodChannel(&native, kChannel).setMethodCallHandler([](const MethodCall &, const MethodResult &result) {
        result.success("wrong end");
    });
    EXPECT_EQ(callFromNative("anything"), MethodResponse::notImplemented());
}

TEST_F(ChannelsTest, DeliversInALaterTurnAndAnswersEveryKind)
{
    std::vector<MethodCall> calls;
    // The method name picks the kind of answer: success with the arguments echoed, an error with
    // details, a refusal with a reason, or a plain refusal.
    MethodChannel(&app, kChannel).setMethodCallHandler([&calls](const MethodCall &call, const MethodResult &result) {
        calls.push_back(call);
        if (call.method == "echo")
            result.success(call.arguments);
        else if (call.method == "fail")
            result.error("E_FAIL", "it failed", EncodableMap{{"n", 1}});
        else if (call.method == "refuse")
            result.notImplemented("Unsupported macOS menu action: " + call.method);
        else
            result.notImplemented();
    });

    std::optional<MethodResponse> response;
    MethodChannel(&native, kChannel).invokeMethod("echo", EncodableList{1, "two"}, [&](const MethodResponse &r) {
        response = r;
    });
    // The handler must not run inside invokeMethod; a caller may rely on finishing its own turn
    // first.
    EXPECT_TRUE(calls.empty()) << "delivered synchronously";
    ASSERT_TRUE(test::waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(*response, MethodResponse::success(EncodableList{1, "two"}));
    // Exactly one delivery, with the name and arguments unchanged.
    EXPECT_EQ(calls, (std::vector<MethodCall>{{"echo", EncodableList{1, "two"}}}));

    EXPECT_EQ(callFromNative("fail"), MethodResponse::error("E_FAIL", "it failed", EncodableMap{{"n", 1}}));
    EXPECT_EQ(callFromNative("refuse"), MethodResponse::notImplemented("Unsupported macOS menu action: refuse"));
    EXPECT_EQ(callFromNative("other"), MethodResponse::notImplemented());
}

TEST_F(ChannelsTest, UndecodableCallIsAnsweredWithAnErrorWithoutReachingTheHandler)
{
    int handled = 0;
    MethodChannel(&app, kChannel).setMethodCallHandler([&handled](const MethodCall &, const MethodResult &result) {
        ++handled;
        result.success();
    });

    // In turn: no bytes at all, a string announcing 9 bytes but holding 5, an integer cut off
    // after one byte, and a well-formed 42 with null arguments, where the method name should be a
    // string.
    for (const QByteArray &garbage : {QByteArray(), QByteArray("\x07\x09short"), QByteArray("\x04\x01"),
                                      StandardMessageCodec::encode(42) + QByteArray(1, '\0')}) {
        std::optional<QByteArray> reply;
        native.send(kChannel, garbage, [&reply](const QByteArray &bytes) { reply = bytes; });
        ASSERT_TRUE(test::waitUntil([&] { return reply.has_value(); }));
        // The reply is an encoded error envelope, not an empty message, so the sender can tell a
        // bad call from a missing handler.
        const MethodResponse response = StandardMethodCodec::decodeEnvelope(*reply);
        EXPECT_TRUE(response.isError()) << garbage.toHex().constData();
        EXPECT_EQ(response.code, QString::fromLatin1(kBadMessageErrorCode));
    }
    EXPECT_EQ(handled, 0);
}

TEST_F(ChannelsTest, UndecodableAnswerReachesTheCallerAsAnError)
{
    // Set on the messenger itself, this handler bypasses the method codec and can return bytes
    // whose first byte, 9, starts no known envelope.
    app.setMessageHandler(kChannel, [](const QByteArray &, const BinaryReply &reply) { reply("\x09garbage"); });
    const MethodResponse response = callFromNative("x");
    EXPECT_TRUE(response.isError());
    EXPECT_EQ(response.code, QString::fromLatin1(kBadMessageErrorCode));
}

TEST_F(ChannelsTest, LaterAnswersWinNothingAndForgottenAnswersReadAsNotImplemented)
{
    // A copy of the result object kept beyond the handler's return keeps the call open, which is
    // what allows an answer in a later turn.
    std::optional<MethodResult> kept;
    MethodChannel(&app, kChannel).setMethodCallHandler([&kept](const MethodCall &call, const MethodResult &result) {
        if (call.method == "twice") {
            result.success(1);
            result.success(2);
        } else if (call.method == "later") {
            kept = result;
        }  // "forget": never answered
    });

    // The first answer, 1, completes the call and the second is ignored.
    EXPECT_EQ(callFromNative("twice"), MethodResponse::success(1));
    // Here the handler returns without answering or keeping a copy, so the caller gets an answer
    // instead of waiting for the time-out.
    EXPECT_EQ(callFromNative("forget"), MethodResponse::notImplemented());

    // The call is under way before runTask is used: waitUntil spins the loop until the handler has
    // stored its result, and only then is the answer given.
    auto pending = MethodChannel(&native, kChannel).call("later");
    ASSERT_TRUE(test::waitUntil([&] { return kept.has_value(); }));
    kept->success("done later");
    EXPECT_EQ(test::runTask(std::move(pending)), MethodResponse::success("done later"));
}

TEST_F(ChannelsTest, HandlerCanBeReplacedAndRemoved)
{
    const MethodChannel channel(&app, kChannel);
    channel.setMethodCallHandler([](const MethodCall &, const MethodResult &r) { r.success(1); });
    // Setting a handler again replaces the first one, so the answer is 2 and not 1.
    channel.setMethodCallHandler([](const MethodCall &, const MethodResult &r) { r.success(2); });
    EXPECT_EQ(callFromNative("m"), MethodResponse::success(2));

    // Removed after the call was sent but before it arrived: the call finds no handler.
    auto pending = MethodChannel(&native, kChannel).call("m");
    // An empty handler unregisters the channel, which hasMessageHandler confirms below. Nothing
    // has spun the event loop since the call was made, so it is still undelivered here.
    channel.setMethodCallHandler({});
    EXPECT_EQ(test::runTask(std::move(pending)), MethodResponse::notImplemented());
    EXPECT_FALSE(app.hasMessageHandler(kChannel));
}

TEST_F(ChannelsTest, AThrowingHandlerAnswersWithAnError)
{
    MethodChannel(&app, kChannel).setMethodCallHandler([](const MethodCall &, const MethodResult &) {
        throw std::runtime_error("boom");
    });
    const MethodResponse response = callFromNative("m");
    EXPECT_TRUE(response.isError());
    EXPECT_EQ(response.message, QStringLiteral("boom"));
}

TEST(BinaryMessengerLifetime, ACallWhoseMessengerGoesAwayCompletesWithAnError)
{
    // Held by unique_ptr so that one end can be destroyed while its call is still waiting.
    auto app = std::make_unique<BinaryMessenger>();
    auto native = std::make_unique<BinaryMessenger>();
    BinaryMessenger::link(*app, *native);
    std::optional<MethodResult> kept;
    MethodChannel(app.get(), kChannel).setMethodCallHandler([&kept](const MethodCall &, const MethodResult &r) {
        kept = r;
    });

    auto pending = MethodChannel(native.get(), kChannel).call("m");
    ASSERT_TRUE(test::waitUntil([&] { return kept.has_value(); }));
    // Queued, so the calling end disappears while runTask is already waiting on the call, not
    // before the wait starts.
    QMetaObject::invokeMethod(qApp, [&native] { native.reset(); }, Qt::QueuedConnection);
    const MethodResponse response = test::runTask(std::move(pending));
    EXPECT_TRUE(response.isError());
    EXPECT_EQ(response.code, QStringLiteral("channel-closed"));

    kept->success();  // answering into the void is harmless
    // Runs whatever the late answer may have queued while app and the locals still exist.
    QCoreApplication::processEvents();
}

TEST(BinaryMessengerLifetime, AnUnlinkedEndAnswersNotImplemented)
{
    // Without link there is no other end, yet the call must still complete.
    BinaryMessenger lonely;
    EXPECT_EQ(test::runTask(MethodChannel(&lonely, kChannel).call("m")), MethodResponse::notImplemented());
}

}  // namespace
}  // namespace dorvo::engine
