#include <dorvo/ui_kit/dashed_border.h>
#include <dorvo/ui_kit/layout_rules.h>

#include <gtest/gtest.h>

using namespace dorvo::ui_kit;

TEST(AnchoredPopupLayout, ConstraintsLeaveMarginsAndTheRoomAboveTheAnchor)
{
    AnchoredPopupLayout layout{{300, 500}, CustomCtxMenuExpansion::auto_, QMarginsF(10, 20, 30, 40)};
    const QSizeF max = layout.maxContentSize({800, 600});
    EXPECT_DOUBLE_EQ(max.width(), 800 - 10 - 30 - 24);
    EXPECT_DOUBLE_EQ(max.height(), std::min(500.0, 600 - 40 - 12.0) - 20 - 12);
    // An anchor above the top margin leaves no room at all.
    layout.anchor = {300, 25};
    EXPECT_DOUBLE_EQ(layout.maxContentSize({800, 600}).height(), 0);
}

TEST(AnchoredPopupLayout, PositionOpensAboveAndStaysInside)
{
    const QSizeF overlay{800, 600};
    AnchoredPopupLayout layout{{300, 500}, CustomCtxMenuExpansion::auto_, QMarginsF()};
    EXPECT_EQ(layout.position(overlay, {200, 100}), QPointF(300, 400));
    layout.expansion = CustomCtxMenuExpansion::forceLeft;
    EXPECT_EQ(layout.position(overlay, {200, 100}), QPointF(100, 400));
    // Bottom never closer than the margin to the bottom.
    layout.anchor = {300, 595};
    EXPECT_DOUBLE_EQ(layout.position(overlay, {200, 100}).y(), 600 - 12 - 100);
    // Pushed left from the right edge...
    layout.expansion = CustomCtxMenuExpansion::auto_;
    layout.anchor = {700, 500};
    EXPECT_DOUBLE_EQ(layout.position(overlay, {200, 100}).x(), 800 - 12 - 200);
    // ...and a popup wider than the room sits at the left margin.
    layout.padding = QMarginsF(5, 0, 0, 0);
    EXPECT_DOUBLE_EQ(layout.position(overlay, {900, 100}).x(), 5 + 12);
}

TEST(AnchoredPopupLayout, RelayoutOnlyWhenInputsDiffer)
{
    const AnchoredPopupLayout a{{1, 2}, CustomCtxMenuExpansion::auto_, QMarginsF()};
    AnchoredPopupLayout b = a;
    EXPECT_FALSE(b.shouldRelayout(a));
    b.expansion = CustomCtxMenuExpansion::forceLeft;
    EXPECT_TRUE(b.shouldRelayout(a));
    b = a;
    b.padding = QMarginsF(0, 1, 0, 0);
    EXPECT_TRUE(b.shouldRelayout(a));
}

TEST(PopupMenu, AnchorPlacement)
{
    const QSizeF overlay{800, 600};
    // An element that has not been laid out anchors at (0, 0): the top-left corner.
    EXPECT_EQ(popupMenuPosition({0, 0}, CustomCtxMenuExpansion::auto_, {150, 100}, overlay), QPointF(0, 0));
    EXPECT_EQ(popupMenuPosition({400, 200}, CustomCtxMenuExpansion::forceLeft, {150, 100}, overlay),
              QPointF(250, 200));
    // Near the bottom-right corner the menu moves inside the window.
    EXPECT_EQ(popupMenuPosition({790, 590}, CustomCtxMenuExpansion::auto_, {150, 100}, overlay),
              QPointF(800 - 8 - 150, 600 - 8 - 100));
}

TEST(MemberNames, FitsAsManyNamesAsTheWidthAllows)
{
    // Every character is 10 px wide.
    const auto measure = [](const QString &text) { return 10.0 * text.size(); };
    const QString empty = QStringLiteral("Empty");
    EXPECT_EQ(fitNames({}, 100, measure, empty), empty);
    EXPECT_EQ(fitNames({QStringLiteral("A very long name indeed")}, 50, measure, empty),
              QStringLiteral("A very long name indeed"));
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Cccc")};
    // "A, +2" = 50, "A, B, +1" = 80, "A, B, Cccc" = 100; each needs its width + 28 below the room.
    EXPECT_EQ(fitNames(abc, 109, measure, empty), QStringLiteral("A, B, +1"));
    EXPECT_EQ(fitNames(abc, 108, measure, empty), QStringLiteral("A, +2"));  // 80 + 28 is not below 108
    EXPECT_EQ(fitNames(abc, 78, measure, empty), QStringLiteral("A"));       // not even "A, +2" fits
    EXPECT_EQ(fitNames(abc, 200, measure, empty), QStringLiteral("A, B, Cccc"));
}

TEST(NumberStepper, TypedTextIsClampedAndSentOnlyWhenItChanges)
{
    const struct {
        const char *text;
        int current;
        std::optional<int> sent;
    } cases[] = {
        {"", 5, std::nullopt},      {"abc", 5, std::nullopt}, {"0", 5, 1},      {"0", 1, std::nullopt},
        {"2500", 5, 1000},          {"2500", 1000, std::nullopt}, {"7", 7, std::nullopt}, {"42", 7, 42},
        {"-3", 7, 1},               {"99999999999999999999", 5, 1000}, {"12a", 5, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stepperValueFromText(QString::fromLatin1(c.text), c.current), c.sent) << c.text << " at " << c.current;
}

TEST(SheetPage, PaddingByActionsAndEdgeToEdge)
{
    EXPECT_EQ(sheetPagePadding(false, false), QMarginsF(20, 24, 20, 32));
    EXPECT_EQ(sheetPagePadding(true, false), QMarginsF(20, 20, 20, 96));
    EXPECT_EQ(sheetPagePadding(true, true), QMarginsF(0, 20, 0, 96));
}

TEST(FormModal, TabViewsEndClearOfTheActionBar)
{
    // The bar is 72 high and drawn over the body's bottom; its top line must not cross the last
    // field (a callout's border was cut by it when the padding equalled the bar).
    constexpr double actionBar = 72;
    const QMarginsF withBar = formModalPadding(true);
    EXPECT_EQ(withBar, QMarginsF(20, 20, 20, 92));
    EXPECT_EQ(withBar.bottom() - actionBar, withBar.top());
    EXPECT_EQ(formModalPadding(false), QMarginsF(20, 20, 20, 20));

    // The focus keeper reserves the same 92: a field whose bottom sits at the padded end of the
    // body is visible without a scroll.
    const double viewport = 500;
    const double fieldHeight = 41;
    const double fieldTop = viewport - withBar.bottom() - fieldHeight;
    EXPECT_FALSE(keepVisibleTarget(fieldTop, fieldHeight, viewport, 92, 0, 0, 300).has_value());
    EXPECT_EQ(keepVisibleTarget(fieldTop + 10, fieldHeight, viewport, 92, 0, 0, 300), std::optional<double>(10));
}

TEST(KeepFocusedFieldVisible, ScrollsOnlyTheOvershoot)
{
    // Viewport 400 with a 92 reserve: the limit is 308. A field ending 30 below it moves by 30.
    EXPECT_EQ(keepVisibleTarget(298, 40, 400, 92, 100, 0, 1000), std::optional<double>(130));
    // Clamped at the end of the scroll extent.
    EXPECT_EQ(keepVisibleTarget(298, 40, 400, 92, 100, 0, 110), std::optional<double>(110));
    // Already visible, or a move of 1 px or less: nothing.
    EXPECT_EQ(keepVisibleTarget(100, 40, 400, 92, 100, 0, 1000), std::nullopt);
    EXPECT_EQ(keepVisibleTarget(269, 40, 400, 92, 100, 0, 1000), std::nullopt);
    // A field above the visible area stays where it is.
    EXPECT_EQ(keepVisibleTarget(-200, 40, 400, 92, 300, 0, 1000), std::nullopt);
}

TEST(DashedBorder, PathStartsAtTheTopEdgeAndRoundsTheCorners)
{
    const QPainterPath path = dashedBorderPath(100, 40);
    EXPECT_EQ(path.pointAtPercent(0), QPointF(16, 0));
    // The straight top edge is 68 long; the outline is shorter than the sharp rectangle.
    EXPECT_NEAR(path.percentAtLength(68) * path.length(), 68, 0.5);
    EXPECT_LT(path.length(), 2 * (100 + 40));
    EXPECT_GT(path.length(), 2 * (68 + 8));
}
