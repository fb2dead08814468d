#include "message_capture.h"

#include <dorvo/forms/form_group.h>
#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/form_submit_state.h>
#include <dorvo/ui_kit/load_error.h>

#include <QJSEngine>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace dorvo::ui_kit;
using namespace std::chrono_literals;

namespace {

// A JS engine whose global `calls` counts handler runs and `settle(ok)` settles the last promise.
class JsFixture : public ::testing::Test {
protected:
    QJSEngine engine;
    QObject holder;

    void SetUp() override
    {
        engine.evaluate(QStringLiteral(
            "var calls = 0; var pending = null;"
            "function asyncHandler() { calls++; return new Promise((res, rej) => { pending = { res, rej }; }); }"
            "function syncHandler() { calls++; return 1; }"
            "function throwingHandler() { calls++; throw new Error('boom'); }"
            "function settle(ok) { const p = pending; pending = null; ok ? p.res(1) : p.rej(new Error('nope')); }"));
    }
    template <typename T>
    T *make()
    {
        auto *object = new T(&holder);  // parented: stays ours although JS sees it
        engine.newQObject(object);
        return object;
    }
    int calls() { return engine.globalObject().property(QStringLiteral("calls")).toInt(); }
    QJSValue fn(const char *name) { return engine.globalObject().property(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(JsFixture, OneSubmissionAtATime)
{
    auto *state = make<FormSubmitState>();
    state->submit();  // no handler: nothing happens
    EXPECT_FALSE(state->submitting());

    state->setHandler(fn("asyncHandler"));
    state->submit();
    state->submit();  // Enter twice quickly
    EXPECT_TRUE(state->submitting());
    EXPECT_EQ(calls(), 1);
    engine.evaluate(QStringLiteral("settle(true)"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
    state->submit();
    EXPECT_EQ(calls(), 2);
}

TEST_F(JsFixture, FailedSubmissionResetsAndReports)
{
    auto *state = make<FormSubmitState>();
    int failures = 0;
    QObject::connect(state, &FormSubmitState::failed, [&] { ++failures; });
    state->setHandler(fn("asyncHandler"));
    state->submit();
    engine.evaluate(QStringLiteral("settle(false)"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
    EXPECT_EQ(failures, 1);

    state->setHandler(fn("throwingHandler"));
    state->submit();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
    EXPECT_EQ(failures, 2);
    // A plain return value also ends the submission (one event later).
    state->setHandler(fn("syncHandler"));
    state->submit();
    EXPECT_TRUE(state->submitting());
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
}

TEST_F(JsFixture, SubmittingAnInvalidFormMarksItsControlsTouched)
{
    auto *form = new dorvo::forms::FormGroup(&holder);
    auto *name = new dorvo::forms::FormControl(form);
    name->setName(QStringLiteral("name"));
    name->setValidatorSpecs({QStringLiteral("required")});
    auto *note = new dorvo::forms::FormControl(form);
    note->setName(QStringLiteral("note"));
    form->addControl(name);
    form->addControl(note);
    auto *state = make<FormSubmitState>();
    state->setForm(form);
    state->setHandler(fn("syncHandler"));

    state->submit();
    EXPECT_TRUE(name->touched());
    EXPECT_TRUE(note->touched());
    EXPECT_EQ(calls(), 1);  // the handler still decides what to do with an invalid form
}

TEST(LoadErrorClassification, FamiliesAndConnectivity)
{
    LoadError network{LoadError::Family::network, QStringLiteral("timeout"), {}, nullptr, nullptr};
    LoadError identity{LoadError::Family::identity, QStringLiteral("cancelled sign-in"), {}, nullptr, nullptr};
    LoadError other{LoadError::Family::other, QStringLiteral("bad state"), {}, nullptr, nullptr};
    EXPECT_EQ(classifyLoadError(network, false).messageKey, QStringLiteral("noInternet"));
    EXPECT_EQ(classifyLoadError(network, true).messageKey, QStringLiteral("loadFailed"));
    EXPECT_EQ(classifyLoadError(identity, false).messageKey, QStringLiteral("noInternet"));
    const auto unknown = classifyLoadError(other, false);
    EXPECT_EQ(unknown.messageKey, QStringLiteral("loadFailed"));
    EXPECT_FALSE(unknown.recognised);

    // A combined error of two loads is judged by its first failure, else its second.
    LoadError both{LoadError::Family::other, {}, {}, std::make_shared<LoadError>(network),
                   std::make_shared<LoadError>(other)};
    EXPECT_TRUE(classifyLoadError(both, false).recognised);
    LoadError secondOnly{LoadError::Family::network, {}, {}, nullptr, std::make_shared<LoadError>(other)};
    EXPECT_FALSE(classifyLoadError(secondOnly, true).recognised);
}

TEST_F(JsFixture, LoadErrorStateLogsUnknownErrorsAndCountsRetries)
{
    dorvo::ui_kit::test::MessageCapture log;
    auto *state = make<LoadErrorState>();
    state->setOnline(false);
    state->setError(QVariantMap{{QStringLiteral("family"), QStringLiteral("network")}});
    EXPECT_EQ(state->messageKey(), QStringLiteral("noInternet"));
    EXPECT_EQ(log.count(QStringLiteral("Unhandled error in ErrorHandler")), 0);
    state->setError(QVariantMap{{QStringLiteral("message"), QStringLiteral("weird")}});
    EXPECT_EQ(state->messageKey(), QStringLiteral("loadFailed"));
    EXPECT_EQ(log.count(QStringLiteral("warning Unhandled error in ErrorHandler weird")), 1);

    state->setRetryAction(fn("asyncHandler"));
    EXPECT_FALSE(state->showMessage());
    QElapsedTimer clock;
    clock.start();
    state->retry();
    state->retry();  // tapped twice quickly
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return calls() == 1; }));
    EXPECT_GE(clock.elapsed(), 240);
    EXPECT_TRUE(state->retrying());
    engine.evaluate(QStringLiteral("settle(false)"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->retrying(); }));
    EXPECT_EQ(log.count(QStringLiteral("warning Retry failed")), 1);
    EXPECT_EQ(state->retryCount(), 1);
    EXPECT_FALSE(state->showMessage());  // after the first failed retry still only the button

    state->retry();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return calls() == 2; }));
    engine.evaluate(QStringLiteral("settle(true)"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->retrying(); }));
    EXPECT_EQ(state->retryCount(), 2);
    EXPECT_TRUE(state->showMessage());
    EXPECT_EQ(calls(), 2);
}

TEST(LoadErrorState, ShowMessageImmediately)
{
    LoadErrorState state;
    EXPECT_FALSE(state.showMessage());
    state.setShowMessageImmediately(true);
    EXPECT_TRUE(state.showMessage());
}
