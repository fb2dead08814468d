/*
 * Drives the kit's submission, retry and press runners with handlers that finish at once, later,
 * badly or not within the test, and checks that the busy state starts, shuts out a second run and
 * ends. The first fixture uses a bare JS engine, where a script keeps the last promise's resolver
 * until the test settles it. The second loads a QML view whose three runners call one C++
 * coroutine through a notifier object. Outcomes travel through the event loop, so most checks
 * first wait for the busy state to drop.
 */
#include "message_capture.h"

#include <dorvo/forms/form_group.h>
#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/form_submit_state.h>
#include <dorvo/ui_kit/load_error.h>
#include <dorvo/ui_kit/result_handler.h>

#include <dorvo/state/qml_operation.h>

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "app_modules.h"

#include <memory>
#include <stdexcept>

using namespace dorvo::ui_kit;
using namespace std::chrono_literals;

namespace {

// A JS engine whose global `calls` counts handler runs and `settle(ok)` settles the last promise:
// it always resolves, a failure with a UiResult of type error (the kit never asks for a rejection).
class JsFixture : public ::testing::Test {
protected:
    QJSEngine engine;
    // Declared after the engine and so destroyed before it: the objects that make() parents here
    // die while their engine still exists.
    QObject holder;

    void SetUp() override
    {
        // The handlers look this global up when they run, so it has to exist before a handler is
        // called, not before the script is evaluated.
        engine.globalObject().setProperty(QStringLiteral("failure"),
                                          engine.toScriptValue(UiResult::failure(QStringLiteral("nope"))));
        // `pending` keeps only the newest resolver, and settle() clears it before using it. Each
        // settle() therefore needs an asyncHandler() call before it; otherwise it would call null.
        engine.evaluate(QStringLiteral(
            "var calls = 0; var pending = null;"
            "function asyncHandler() { calls++; return new Promise(res => { pending = res; }); }"
            "function syncHandler() { calls++; return 1; }"
            "function throwingHandler() { calls++; throw new Error('boom'); }"
            "function failingHandler() { calls++; return failure; }"
            "function settle(ok) { const p = pending; pending = null; p(ok ? 1 : failure); }"));
    }
    template <typename T>
    T *make()
    {
        auto *object = new T(&holder);  // parented: stays ours although JS sees it
        engine.newQObject(object);
        return object;
    }
    int calls() { return engine.globalObject().property(QStringLiteral("calls")).toInt(); }
    // A misspelt name yields an undefined value here, not an error, so the test fails only later,
    // when the handler doesn't run.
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
    // Promise reactions run asynchronously even when the promise is already resolved, so the state
    // can't be read right after settle(). The assertion stops the test here because a submit()
    // during a running submission would be ignored and the next count would mislead.
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
    state->submit();
    // This second promise is left unsettled, so the fixture also tears down a state whose
    // submission is still open.
    EXPECT_EQ(calls(), 2);
}

TEST_F(JsFixture, AnOutcomeStillArrivesAfterTheCollectorRan)
{
    // Nothing but the pending promise refers to the receiver of its outcome.
    auto *state = make<FormSubmitState>();
    state->setHandler(fn("asyncHandler"));
    state->submit();
    ASSERT_TRUE(state->submitting());
    engine.collectGarbage();
    // Runs the deletions that deleteLater() has scheduled. Without this, a receiver given up by
    // the collector could still be alive when the promise settles, and the test would pass by
    // luck.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.evaluate(QStringLiteral("settle(true)"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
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
    // The counter runs on through the test: 1 after the promise that resolved to a failure, 2
    // after the throw, 3 after the failure returned directly.
    EXPECT_EQ(failures, 1);

    state->setHandler(fn("throwingHandler"));
    state->submit();
    // There is no check for submitting() being true before this wait, so the test accepts a reset
    // inside submit() as well as a later one.
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
    EXPECT_EQ(failures, 2);
    state->setHandler(fn("failingHandler"));
    state->submit();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->submitting(); }));
    EXPECT_EQ(failures, 3) << "a failure returned at once counts too";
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
    // Only this control has a validator. The other one is valid while empty, which shows that
    // submitting touches every control of the form and not just the invalid ones.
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
    // Read without waiting: the handler runs inside submit(), and only the end of the submission
    // comes later.
    EXPECT_EQ(calls(), 1);  // the handler still decides what to do with an invalid form
}

TEST(LoadErrorClassification, FamiliesAndConnectivity)
{
    LoadError network{LoadError::Family::network, QStringLiteral("timeout"), {}, nullptr, nullptr};
    LoadError identity{LoadError::Family::identity, QStringLiteral("cancelled sign-in"), {}, nullptr, nullptr};
    LoadError other{LoadError::Family::other, QStringLiteral("bad state"), {}, nullptr, nullptr};
    // The second argument is the connectivity, false meaning offline. A network error gives
    // "noInternet" only when offline, and the identity family follows it there, while the other
    // family stays "loadFailed" even offline.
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
    // The outer family is deliberately at odds with the nested error, as in the case above. There
    // an `other` wrapping a network error is recognised; here a network error wrapping `other` is
    // not, so the nested error decides.
    LoadError secondOnly{LoadError::Family::network, {}, {}, nullptr, std::make_shared<LoadError>(other)};
    EXPECT_FALSE(classifyLoadError(secondOnly, true).recognised);
}

TEST_F(JsFixture, LoadErrorStateLogsUnknownErrorsAndCountsRetries)
{
    // Has to exist before the first setError(), since it sees only what is logged during its
    // lifetime. It puts the level before each line, so a search starting with "warning " checks
    // the level too, and one without it matches at any level.
    dorvo::ui_kit::test::MessageCapture log;
    auto *state = make<LoadErrorState>();
    state->setOnline(false);
    state->setError(QVariantMap{{QStringLiteral("family"), QStringLiteral("network")}});
    EXPECT_EQ(state->messageKey(), QStringLiteral("noInternet"));
    EXPECT_EQ(log.count(QStringLiteral("Unhandled error in ErrorHandler")), 0);
    // A map without a family counts as unknown, so the key is "loadFailed" although the state is
    // still offline.
    state->setError(QVariantMap{{QStringLiteral("message"), QStringLiteral("weird")}});
    EXPECT_EQ(state->messageKey(), QStringLiteral("loadFailed"));
    EXPECT_EQ(log.count(QStringLiteral("warning Unhandled error in ErrorHandler weird")), 1);
    // A new map with equal content, so the repeat has to be detected by value and not by identity.
    state->setError(QVariantMap{{QStringLiteral("message"), QStringLiteral("weird")}});
    EXPECT_EQ(log.count(QStringLiteral("Unhandled error in ErrorHandler")), 1) << "the same failure is logged once";
    // What views bind while nothing failed is no error at all.
    for (const QVariant &none : {QVariant(), QVariant::fromValue(nullptr), QVariant(QString()), QVariant(QVariantMap())})
        state->setError(none);
    EXPECT_EQ(log.count(QStringLiteral("Unhandled error in ErrorHandler")), 1);
    // A bare string is accepted as well and serves as the message itself.
    state->setError(QStringLiteral("plain failure"));
    EXPECT_EQ(log.count(QStringLiteral("warning Unhandled error in ErrorHandler plain failure")), 1);

    state->setRetryAction(fn("asyncHandler"));
    EXPECT_FALSE(state->showMessage());
    QElapsedTimer clock;
    clock.start();
    state->retry();
    state->retry();  // tapped twice quickly
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return calls() == 1; }));
    // The action runs after a pause and not inside retry(). The clock started before the tap, so
    // this is purely a lower bound, and a slow machine can't break it.
    EXPECT_GE(clock.elapsed(), 240);
    EXPECT_TRUE(state->retrying());
    engine.evaluate(QStringLiteral("settle(false)"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->retrying(); }));
    EXPECT_EQ(log.count(QStringLiteral("warning Retry failed")), 1);
    // Two taps gave one attempt, and a failed attempt counts like a successful one.
    EXPECT_EQ(state->retryCount(), 1);
    EXPECT_FALSE(state->showMessage());  // after the first failed retry still only the button

    state->retry();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return calls() == 2; }));
    engine.evaluate(QStringLiteral("settle(true)"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !state->retrying(); }));
    EXPECT_EQ(state->retryCount(), 2);
    // The message depends on the number of retries: hidden at 0 and 1, shown at 2. The success
    // just now did not set the count back.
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

namespace {

// Stands for a feature's notifier: its one operation, called from QML, ends as `how` says.
class AccountNotifier : public QObject {
    Q_OBJECT

public:
    // Static because the coroutine may finish after its notifier is gone. All notifiers share it,
    // so the fixture sets it to zero before each test.
    static inline int ended = 0;

    /// "ok", "fail", "cancel" or "throw" after 20 ms; "hang" waits 10 s.
    Q_INVOKABLE QCoro::QmlTask save(const QString &how) { return dorvo::state::qmlOperation(this, respond(how)); }

private:
    // Static: it must not touch the notifier, which a test destroys while it waits.
    static QCoro::Task<UiResult> respond(QString how)
    {
        // Every outcome suspends here first, which lets a test see the busy state before it ends.
        // `how` is taken by value because the caller's string may be gone when the coroutine
        // resumes.
        co_await QCoro::sleepFor(how == QLatin1String("hang") ? 10s : 20ms);
        // Counted before the outcome is chosen, so failed, cancelled and throwing runs count too.
        // A run still asleep does not.
        ++ended;
        if (how == QLatin1String("fail"))
            co_return UiResult::failure(QStringLiteral("Not saved"));
        if (how == QLatin1String("cancel"))
            co_return UiResult::cancelled();
        if (how == QLatin1String("throw"))
            throw std::runtime_error("connection lost");
        // "ok" and "hang" both end here, as would any string not named above.
        co_return UiResult::success(QStringLiteral("Saved"));
    }
};

// A button, a tappable entry and a form, each running the notifier's operation.
const char *const kRunners = R"(
import QtQuick
import Dorvo.UiKit
Item {
    required property QtObject account
    property string how: "ok"
    property int failures: 0
    property int enabledFlips: 0
    property alias button: button
    property alias entry: entry
    property alias form: form
    function start(kind) {
        if (kind === "button") button.run()
        else if (kind === "entry") entry.run()
        else form.submit()
    }
    function busy(kind) {
        return kind === "button" ? button.busy : kind === "entry" ? entry.busy : form.submitting
    }
    AsyncButton {
        id: button
        text: "Save"
        pressAction: () => how === "sync" ? 1 : account.save(how)
        onEnabledChanged: enabledFlips++
    }
    AsyncActionBuilder { id: entry; action: () => account.save(how) }
    FormSubmitState { id: form; handler: () => account.save(how); onFailed: failures++ }
}
)";

class OperationRunnersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dorvo::app::importQmlModules();
        // Must come before create(), which resolves the view's imports when it sets the
        // component's data.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        AccountNotifier::ended = 0;
    }

    std::unique_ptr<QObject> create(AccountNotifier *account)
    {
        QQmlComponent component(&m_engine);
        // The URL only gives the inline source a base address and a name for error messages; the
        // text itself comes from kRunners.
        component.setData(kRunners, QUrl(QStringLiteral("qrc:/test/Runners.qml")));
        // createWithInitialProperties crashes on a component that failed to load (Qt 6.4).
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        // `account` is a required property, so it has to be supplied during creation; setting it
        // afterwards would be too late. The caller owns the view, which can outlive the local
        // component.
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"account", QVariant::fromValue<QObject *>(account)}}));
        EXPECT_TRUE(view) << component.errorString().toStdString();
        return view;
    }
    static bool busy(QObject *view, const QString &kind)
    {
        QVariant result;
        // Untyped QML functions take and return QVariant, so the arguments must be wrapped as such
        // to match. If the call failed, the result would stay invalid and read as "not busy".
        QMetaObject::invokeMethod(view, "busy", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, kind));
        return result.toBool();
    }
    static void start(QObject *view, const QString &kind)
    {
        QMetaObject::invokeMethod(view, "start", Q_ARG(QVariant, kind));
    }

    // As a fixture member it outlives the views, which are locals of the test bodies.
    QQmlEngine m_engine;
};

// These must match the names tested in the view's start() and busy(), where any other string falls
// through to the form.
const QString kKinds[] = {QStringLiteral("button"), QStringLiteral("entry"), QStringLiteral("form")};

TEST_F(OperationRunnersTest, EveryOutcomeEndsTheBusyState)
{
    AccountNotifier account;
    auto view = create(&account);
    ASSERT_TRUE(view);
    const struct {
        const char *how;
        bool failure;
    } outcomes[] = {{"ok", false}, {"fail", true}, {"cancel", false}, {"throw", true}};
    // Only the form reports failures to the view, so this stays 0 through the eight button and
    // entry runs. The form's four runs then give 0, 1, 1 and 2, as a cancellation adds nothing.
    int expectedFailures = 0;
    for (const auto &kind : kKinds) {
        for (const auto &outcome : outcomes) {
            SCOPED_TRACE(kind.toStdString() + " " + outcome.how);
            view->setProperty("how", QString::fromLatin1(outcome.how));
            const int ended = AccountNotifier::ended;
            start(view.get(), kind);
            EXPECT_TRUE(busy(view.get(), kind));
            start(view.get(), kind);  // a second press while it runs is ignored
            ASSERT_TRUE(dorvo::test::waitUntil([&] { return !busy(view.get(), kind); }));
            EXPECT_EQ(AccountNotifier::ended, ended + 1) << "ran once";
            if (kind == QLatin1String("form") && outcome.failure)
                ++expectedFailures;
            EXPECT_EQ(view->property("failures").toInt(), expectedFailures);
        }
    }
}

TEST_F(OperationRunnersTest, ASynchronousActionNeverDisablesTheButton)
{
    // A button that flicked to disabled would drop the keyboard focus.
    AccountNotifier account;
    auto view = create(&account);
    ASSERT_TRUE(view);
    // With this value the press action returns 1 without calling the notifier.
    view->setProperty("how", QStringLiteral("sync"));
    start(view.get(), QStringLiteral("button"));
    // Lets queued changes arrive before the flips are counted; a flip one turn late would
    // otherwise go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->property("enabledFlips").toInt(), 0);
    EXPECT_FALSE(busy(view.get(), QStringLiteral("button")));
}

TEST_F(OperationRunnersTest, AnOperationWhoseOwnerGoesEndsTheBusyState)
{
    auto account = std::make_unique<AccountNotifier>();
    auto view = create(account.get());
    ASSERT_TRUE(view);
    // The sleep of 10 s keeps the three operations pending, so they are still running when their
    // owner is destroyed.
    view->setProperty("how", QStringLiteral("hang"));
    for (const auto &kind : kKinds)
        start(view.get(), kind);
    for (const auto &kind : kKinds)
        EXPECT_TRUE(busy(view.get(), kind)) << kind.toStdString();
    account.reset();
    for (const auto &kind : kKinds)
        EXPECT_TRUE(dorvo::test::waitUntil([&] { return !busy(view.get(), kind); })) << kind.toStdString();
    EXPECT_EQ(view->property("failures").toInt(), 0) << "abandoned is a cancellation, not a failure";
}

TEST_F(OperationRunnersTest, ARunnerDestroyedWhileItWaitsIsNeverCalledBack)
{
    AccountNotifier account;
    auto view = create(&account);
    ASSERT_TRUE(view);
    for (const auto &kind : kKinds)
        start(view.get(), kind);
    view.reset();
    // The operations end after their owners' views died; their outcomes find nobody to report to.
    ASSERT_TRUE(dorvo::test::waitUntil([] { return AccountNotifier::ended == 3; }));
    // The condition can't become true, so this merely runs the event loop for 30 ms. A late call
    // into a destroyed runner would happen in that time.
    dorvo::test::waitUntil([] { return false; }, 30ms);

    // The engine still works: a new view runs the same operation to its end.
    view = create(&account);
    ASSERT_TRUE(view);
    start(view.get(), QStringLiteral("button"));
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return !busy(view.get(), QStringLiteral("button")); }));
}

}  // namespace

#include "submit_and_retry_test.moc"
