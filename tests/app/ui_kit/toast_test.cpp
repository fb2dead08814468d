/*
 * Checks how toasts replace, queue behind or give way to each other, how long they stay, and where
 * they sit. Most tests put a recording overlay under the presenter. It never finishes an exit by
 * itself, so a toast counts as leaving until the test calls dismissed() with its id, which
 * completes that toast's future. The last tests use the real service, once with a layer attached
 * and once without, where its own timer has to end the toast.
 */
#include "message_capture.h"

#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/layout_rules.h>
#include <dorvo/ui_kit/result_handler.h>
#include <dorvo/ui_kit/toast_presenter.h>
#include <dorvo/ui_kit/toast_service.h>

#include <gtest/gtest.h>

#include <vector>

using namespace dorvo::ui_kit;
using namespace std::chrono_literals;

namespace {

// Records what the presenter asks of the overlay; dismissals are reported by the test.
class FakeOverlay : public ToastOverlay {
public:
    struct Shown {
        int id;
        ToastCard card;
        // Empty means that the toast has no time limit and stays until something closes it.
        std::optional<std::chrono::milliseconds> duration;
    };
    std::vector<Shown> shown;
    std::vector<int> closed;

    void present(int id, const ToastCard &card, std::optional<std::chrono::milliseconds> duration) override
    {
        shown.push_back({id, card, duration});
    }
    // Only notes the request. The presenter isn't told that the exit has ended, so tests can look
    // at the state in between.
    void close(int id) override { closed.push_back(id); }
};

ToastCard card(const QString &message)
{
    ToastCard c;
    c.message = message;
    return c;
}

class ToastPresenterTest : public ::testing::Test {
protected:
    FakeOverlay overlay;
    // Takes the overlay's address, so it is declared after it: built later and destroyed earlier.
    ToastPresenter presenter{&overlay};
};

// Stands in for the API client's result model.
struct ClientResult {
    int kind;
    QString text;
};
// No test calls this by name: handleUiResponse() finds it through the argument's type when given a
// ClientResult, so both must stay in one namespace. Kind 0 is a success, 1 an error, and any other
// value, such as the 2 used below, a cancellation.
UiResult toUiResult(const ClientResult &r)
{
    return {r.kind == 0 ? UiResult::Type::success : r.kind == 1 ? UiResult::Type::error : UiResult::Type::cancel,
            r.text, std::nullopt, std::nullopt};
}

}  // namespace

TEST_F(ToastPresenterTest, SecondErrorReplacesFirstWithoutQueueing)
{
    QFuture<void> first = showErrorToast(presenter, QStringLiteral("one"));
    QFuture<void> second = showErrorToast(presenter, QStringLiteral("two"));
    ASSERT_EQ(overlay.shown.size(), 1u);
    ASSERT_EQ(overlay.closed, std::vector<int>{overlay.shown[0].id});
    // A replacement waiting for its turn is not counted as queued.
    EXPECT_EQ(presenter.queued(), 0u);
    // The replacement comes in on a later turn of the event loop, while the first still leaves.
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return overlay.shown.size() == 2; }));
    EXPECT_EQ(overlay.shown[1].card.message, QStringLiteral("two"));
    EXPECT_EQ(overlay.shown[1].card.kind, ToastKind::error);
    // Being asked to close is not enough; the future completes when the overlay reports the exit.
    EXPECT_FALSE(first.isFinished());
    // The first one's exit ends: only its future completes; the second stays current.
    presenter.dismissed(overlay.shown[0].id);
    EXPECT_TRUE(first.isFinished());
    EXPECT_FALSE(second.isFinished());
    // Ids keep the two apart: the late report for the old toast must not end the new one.
    EXPECT_EQ(presenter.currentId(), overlay.shown[1].id);
    presenter.dismissed(overlay.shown[1].id);
    EXPECT_TRUE(second.isFinished());
    EXPECT_FALSE(presenter.showing());
}

TEST_F(ToastPresenterTest, OnlyTheNewestOfSeveralReplacementsComesIn)
{
    showSuccessToast(presenter, QStringLiteral("visible"));
    QFuture<void> superseded = showSuccessToast(presenter, QStringLiteral("a"));
    showSuccessToast(presenter, QStringLiteral("b"));
    // This toast was overtaken before it ever reached the overlay, so no dismissal will come for
    // it and its future has to finish at once.
    EXPECT_TRUE(superseded.isFinished());
    // Two turns of the event loop give an overtaken toast the chance to appear as well. The count
    // of 2 below is the visible one plus "b".
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(overlay.shown.size(), 2u);
    EXPECT_EQ(overlay.shown[1].card.message, QStringLiteral("b"));
}

TEST_F(ToastPresenterTest, InfoWhileShowingIsDroppedAndLogged)
{
    dorvo::ui_kit::test::MessageCapture log;
    showSuccessToast(presenter, QStringLiteral("saved"));
    QFuture<void> dropped = showInfoToast(presenter, QStringLiteral("cancelled"));
    EXPECT_TRUE(dropped.isFinished());
    EXPECT_EQ(overlay.shown.size(), 1u);
    // The leading "info" is the log level that the capture puts before each line.
    EXPECT_EQ(log.count(QStringLiteral("info A SnackBar is already shown. Ignoring this one.")), 1);
    // With nothing showing, an info toast shows.
    presenter.dismissed(overlay.shown[0].id);
    showInfoToast(presenter, QStringLiteral("later"));
    EXPECT_EQ(overlay.shown.size(), 2u);
}

TEST_F(ToastPresenterTest, QueuedToastsShowOneAfterAnother)
{
    QFuture<void> a = presenter.show(card(QStringLiteral("a")), 3000ms, SnacksBehavior::queue);
    QFuture<void> b = presenter.show(card(QStringLiteral("b")), 3000ms, SnacksBehavior::queue);
    ASSERT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(presenter.queued(), 1u);
    presenter.dismissed(overlay.shown[0].id);
    EXPECT_TRUE(a.isFinished());
    // No event loop runs in between: unlike a replacement, a queued toast is presented inside
    // dismissed().
    ASSERT_EQ(overlay.shown.size(), 2u);
    EXPECT_EQ(overlay.shown[1].card.message, QStringLiteral("b"));
    // A replace drops the queue.
    presenter.show(card(QStringLiteral("c")), 3000ms, SnacksBehavior::queue);
    presenter.show(card(QStringLiteral("d")), 3000ms, SnacksBehavior::replace);
    EXPECT_EQ(presenter.queued(), 0u);
    // "b" was visible when "d" replaced it, so it is still leaving, while "c" was dropped from the
    // queue without being shown.
    EXPECT_FALSE(b.isFinished());
}

TEST_F(ToastPresenterTest, DurationsAndCloseButton)
{
    const ToastAction action{QStringLiteral("Undo"), [] {}};
    showSuccessToast(presenter, QStringLiteral("plain"));
    EXPECT_EQ(overlay.shown.back().duration, std::optional(3000ms));
    EXPECT_FALSE(overlay.shown.back().card.showClose);

    // With the previous toast gone, the next is presented at once, so back() is the new one. A
    // replacement would come only on a later turn of the event loop.
    presenter.dismissed(overlay.shown.back().id);
    showSuccessToast(presenter, QStringLiteral("with action"), action);
    // An action doubles the plain 3 s, giving the user time to press it.
    EXPECT_EQ(overlay.shown.back().duration, std::optional(6000ms));

    presenter.dismissed(overlay.shown.back().id);
    showErrorToast(presenter, QStringLiteral("stays"), action, true);
    // Asking for a persistent toast overrides the longer time for its action: there is no limit at
    // all, and the close button appears instead.
    EXPECT_EQ(overlay.shown.back().duration, std::nullopt);
    EXPECT_TRUE(overlay.shown.back().card.showClose);
    ASSERT_TRUE(overlay.shown.back().card.action.has_value());
    EXPECT_EQ(overlay.shown.back().card.action->label, QStringLiteral("Undo"));
}

TEST_F(ToastPresenterTest, HandleUiResponseByType)
{
    handleUiResponse(presenter, UiResult{UiResult::Type::success, QStringLiteral("ok"), std::nullopt, std::nullopt});
    EXPECT_EQ(overlay.shown.back().card.kind, ToastKind::success);
    EXPECT_EQ(overlay.shown.back().duration, std::optional(3000ms));  // persist absent = false

    handleUiResponse(presenter, UiResult{UiResult::Type::error, QStringLiteral("bad"), std::nullopt, true});
    // The success toast is still up, so the error replaces it and arrives later.
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return overlay.shown.size() == 2; }));
    EXPECT_EQ(overlay.shown.back().card.kind, ToastKind::error);
    EXPECT_EQ(overlay.shown.back().duration, std::nullopt);

    // Cancel gives an info toast, which is dropped while another is visible...
    QFuture<void> dropped = handleUiResponse(presenter, ClientResult{2, QStringLiteral("cancelled")});
    EXPECT_TRUE(dropped.isFinished());
    EXPECT_EQ(overlay.shown.size(), 2u);
    // ...and shows once nothing is.
    presenter.dismissed(overlay.shown[0].id);
    presenter.dismissed(overlay.shown[1].id);
    handleUiResponse(presenter, ClientResult{2, QStringLiteral("cancelled")});
    EXPECT_EQ(overlay.shown.back().card.kind, ToastKind::info);
    EXPECT_EQ(overlay.shown.back().card.message, QStringLiteral("cancelled"));
}

TEST(ToastPlacement, BottomMarginByKeyboardAndWidth)
{
    EXPECT_DOUBLE_EQ(toastBottomMargin(300, 10, 1000), 324);  // keyboard up: 24 above it
    // Without a keyboard the bottom inset of 10 counts, plus 24, plus 71 up to and including width
    // 1000: 105. One pixel wider the 71 falls away, leaving 34. With the keyboard up the inset is
    // ignored: 300 + 24.
    EXPECT_DOUBLE_EQ(toastBottomMargin(0, 10, 1000), 10 + 24 + 71);
    EXPECT_DOUBLE_EQ(toastBottomMargin(0, 10, 1001), 10 + 24);
}

TEST(EnumTexts, TextForms)
{
    EXPECT_EQ(toString(SnacksBehavior::ignore), QStringLiteral("SnacksBehavior.ignore"));
    EXPECT_EQ(toString(ButtonType::outlined), QStringLiteral("ButtonType.outlined"));
    // The enumerator ends in an underscore because `auto` is a keyword; the text leaves it out.
    EXPECT_EQ(toString(CustomCtxMenuExpansion::auto_), QStringLiteral("CustomCtxMenuExpansion.auto"));
    EXPECT_EQ(toString(CalloutType::info), QStringLiteral("CalloutType.info"));
}

TEST(ToastService, ActionClosesTheToastBeforeItRuns)
{
    ToastService service(nullptr);
    service.attachLayer();
    int closeRequests = 0;
    // Starts at -1 to tell an action that never ran from one that ran before the close request,
    // which would record 0.
    int closeRequestsSeenByAction = -1;
    QObject::connect(&service, &ToastService::closeRequested, [&](int) { ++closeRequests; });
    int id = 0;
    // Connected before the toast is shown, because the signal arrives during that call. An id
    // still 0 afterwards means nothing was presented.
    QObject::connect(&service, &ToastService::presented, [&](int shownId) { id = shownId; });
    showSuccessToast(service.presenter(), QStringLiteral("Moved"),
                     ToastAction{QStringLiteral("Undo"), [&] { closeRequestsSeenByAction = closeRequests; }});
    ASSERT_NE(id, 0);
    service.pressAction(id);
    EXPECT_EQ(closeRequestsSeenByAction, 1);
    // Plays the layer's part by reporting the end of the exit; the close request alone doesn't end
    // the toast.
    service.dismissed(id);
    EXPECT_FALSE(service.presenter().showing());
}

TEST(ToastService, WithoutALayerATimedOutToastIsGone)
{
    ToastService service(nullptr);
    // Uses the real 3 s timer, so this test takes about that long; the 4 s limit below leaves one
    // second to spare.
    QFuture<void> done = showSuccessToast(service.presenter(), QStringLiteral("short"));
    EXPECT_FALSE(done.isFinished());
    // 3 s duration, then the toast leaves without an exit animation.
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return done.isFinished(); }, 4000ms));
}
