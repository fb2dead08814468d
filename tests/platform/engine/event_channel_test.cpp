/*
 * Runs event channels over a pair of linked messengers: the native end registers a StreamHandler,
 * the app end listens and collects what arrives. The fixture links the two before each test body,
 * and Received gathers events, errors and the end of the stream. Delivery is awaited with
 * waitUntil, and short fixed pauses come before checks that nothing more arrived.
 */
#include "engine_test_support.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/event_channel.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

#include <optional>

namespace dorvo::engine {
namespace {

const QString kStream = QStringLiteral("test/events");

// The callbacks capture this, so the object must stay in place for as long as a stream may still
// call them.
struct Received {
    QList<EncodableValue> events;
    QList<MethodResponse> errors;
    bool done = false;

    StreamCallbacks callbacks()
    {
        return {[this](const EncodableValue &e) { events << e; },
                [this](const MethodResponse &e) { errors << e; }, [this] { done = true; }};
    }
};

class EventChannelTest : public ::testing::Test {
protected:
    EventChannelTest() { BinaryMessenger::link(app, native); }

    BinaryMessenger app;
    BinaryMessenger native;
    Received received;
};

TEST_F(EventChannelTest, EventsErrorsAndTheEndArriveInOrder)
{
    std::optional<EncodableValue> listenArguments;
    EventChannel(&native, kStream).setStreamHandler(StreamHandler{
        [&](const EncodableValue &arguments, const EventSink &sink) -> std::optional<StreamError> {
            listenArguments = arguments;
            // The sink is used before the handler has even returned, so events sent during the
            // listen call must not be lost.
            sink.success(1);
            sink.error("E_STREAM", "hiccup", "detail");
            sink.success(EncodableMap{{"two", 2}});
            sink.endOfStream();
            sink.success("after the end");
            return std::nullopt;
        },
        {}});

    EventChannel(&app, kStream).listen("topic", received.callbacks());
    ASSERT_TRUE(test::waitUntil([&] { return received.done; }));
    EXPECT_EQ(listenArguments, EncodableValue("topic"));
    // Events and errors go to separate lists: 1 and the map land here, "hiccup" among the errors,
    // and "after the end" nowhere.
    EXPECT_EQ(received.events, (QList<EncodableValue>{1, EncodableMap{{"two", 2}}}));
    ASSERT_EQ(received.errors.size(), 1);
    EXPECT_EQ(received.errors.first(), MethodResponse::error("E_STREAM", "hiccup", "detail"));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(received.events.size(), 2) << "an event after the end was delivered";
    // The end of the stream also removes the handler that listening had installed on the app's
    // messenger.
    EXPECT_FALSE(app.hasMessageHandler(kStream));
}

TEST_F(EventChannelTest, CancelStopsTheProducerAndSilencesItsSink)
{
    // Holds a copy of the sink, so the test can send events long after the listen handler has
    // returned.
    std::optional<EventSink> sink;
    std::optional<EncodableValue> cancelArguments;
    EventChannel(&native, kStream).setStreamHandler(StreamHandler{
        [&](const EncodableValue &, const EventSink &s) -> std::optional<StreamError> {
            sink = s;
            return std::nullopt;
        },
        [&](const EncodableValue &arguments) -> std::optional<StreamError> {
            cancelArguments = arguments;
            return std::nullopt;
        }});

    const EventChannel listener(&app, kStream);
    listener.listen({}, received.callbacks());
    ASSERT_TRUE(test::waitUntil([&] { return sink.has_value(); }));
    sink->success("first");
    ASSERT_TRUE(test::waitUntil([&] { return received.events.size() == 1; }));

    listener.cancel("bye");
    ASSERT_TRUE(test::waitUntil([&] { return cancelArguments.has_value(); }));
    EXPECT_EQ(*cancelArguments, EncodableValue("bye"));
    // The producer still holds its sink after the cancel, but what it sends is dropped. Cancelling
    // is not the end of the stream either, so done stays false.
    sink->success("after cancel");
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(received.events, (QList<EncodableValue>{"first"}));
    EXPECT_FALSE(received.done);
}

TEST_F(EventChannelTest, ARefusedOrMissingStreamReportsAnError)
{
    // No stream handler is registered on the native end yet, and the listener hears of that
    // through its error callback.
    EventChannel(&app, kStream).listen({}, received.callbacks());
    ASSERT_TRUE(test::waitUntil([&] { return !received.errors.isEmpty(); }));
    EXPECT_TRUE(received.errors.first().isError());

    // Clears the first error, since otherwise the next wait would succeed at once on the old one.
    received = {};
    EventChannel(&native, kStream).setStreamHandler(StreamHandler{
        [](const EncodableValue &, const EventSink &) -> std::optional<StreamError> {
            return StreamError{"E_DENIED", "not allowed", {}};
        },
        {}});
    EventChannel(&app, kStream).listen({}, received.callbacks());
    ASSERT_TRUE(test::waitUntil([&] { return !received.errors.isEmpty(); }));
    EXPECT_EQ(received.errors.first(), MethodResponse::error("E_DENIED", "not allowed"));
    EXPECT_FALSE(app.hasMessageHandler(kStream));
}

}  // namespace
}  // namespace dorvo::engine
