/*
 * Checks where the eyes look for a given pointer position. A pointer inside the box is scaled into
 * the artboard; one outside is first pulled to the box's border along the line to the box's
 * centre, then scaled and clamped. The second test covers the same result as the views receive it.
 */
#include <dorvo/shell/login/eye_tracking.h>

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

// Five times the 100 x 100 box of most cases, so (25, 75) in the box becomes (125, 375) here.
const QRectF kArtboard(0, 0, 500, 500);

TEST(EyeTrackingTest, ArtboardPointForThePointer)
{
    // An empty `expected` means that the eyes keep their position.
    struct Case {
        const char *name;
        EyeTrackingInput input;
        std::optional<QPointF> expected;
    };
    // In the wide cases the drawing covers x from 50 to 150 of the box. The pointer at x = 10
    // gives (10 - 50) * 5 = -200, clamped to 0, while the centre gives (100 - 50) * 5 = 250.
    const std::vector<Case> cases = {
        {"before the drawing is ready nothing changes", {false, {100, 100}, QPointF(25, 75), kArtboard}, std::nullopt},
        {"no position given", {true, {100, 100}, std::nullopt, kArtboard}, std::nullopt},
        {"a box without size yet", {true, {0, 0}, QPointF(25, 75), kArtboard}, std::nullopt},
        {"a box without height", {true, {100, 0}, QPointF(25, 75), kArtboard}, std::nullopt},
        {"inside the box: scaled into the artboard", {true, {100, 100}, QPointF(25, 75), kArtboard}, QPointF(125, 375)},
        {"on the box's corner stays there", {true, {100, 100}, QPointF(100, 100), kArtboard}, QPointF(500, 500)},
        {"far upper left: the box's upper-left corner", {true, {100, 100}, QPointF(-1000, -1000), kArtboard},
         QPointF(0, 0)},
        // dx = -1050, dy = -250: t = 21, so the border point is (0, 50 - 250 / 21).
        {"upper left, mostly left: the left border above the middle", {true, {100, 100}, QPointF(-1000, -200), kArtboard},
         QPointF(0, (50 - 250.0 / 21) * 5)},
        {"straight to the right: the right border's middle", {true, {100, 100}, QPointF(900, 50), kArtboard},
         QPointF(500, 250)},
        {"straight below: the bottom border's middle", {true, {100, 100}, QPointF(50, 4000), kArtboard}, QPointF(250, 500)},
        // A wide box draws the square artboard 100 wide in its middle: a point left of the drawing
        // is clamped to the artboard's left edge.
        {"wide box, left of the drawing", {true, {200, 100}, QPointF(10, 50), kArtboard}, QPointF(0, 250)},
        {"wide box, centre", {true, {200, 100}, QPointF(100, 50), kArtboard}, QPointF(250, 250)},
        {"wide box, far upper left: corner clamped to the artboard", {true, {200, 100}, QPointF(-5000, -2500), kArtboard},
         QPointF(0, 0)},
    };
    for (const Case &c : cases) {
        const std::optional<QPointF> target = eyeTarget(c.input);
        // Also guards the lines below, which read `expected` whenever there is a target.
        ASSERT_EQ(target.has_value(), c.expected.has_value()) << c.name;
        if (!target)
            continue;
        // A tolerance, because the border point can come from a division, such as the one by 21.
        EXPECT_NEAR(target->x(), c.expected->x(), 1e-9) << c.name;
        EXPECT_NEAR(target->y(), c.expected->y(), 1e-9) << c.name;
    }
}

TEST(EyeTrackingTest, ViewsGetUndefinedWhenTheEyesStay)
{
    const MascotGeometry geometry;
    // An invalid QVariant reaches QML as undefined, which a view can tell from a real point such
    // as (0, 0).
    EXPECT_FALSE(geometry.eyeTarget(false, 100, 100, QPointF(10, 10), kArtboard).isValid());
    EXPECT_EQ(geometry.eyeTarget(true, 100, 100, QPointF(-1000, -1000), kArtboard).toPointF(), QPointF(0, 0));
}

}  // namespace
}  // namespace dorvo::shell
