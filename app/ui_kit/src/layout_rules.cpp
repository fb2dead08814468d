/*
 * Computes popup positions, paddings, scroll targets and fitted texts from plain numbers and
 * strings, without touching any item. Since results depend on the arguments alone, or on the popup
 * layout's own fields, the rules can be called in any order. An empty optional means that the
 * caller has nothing to change.
 */
#include "layout_rules.h"
#include "breakpoints.h"

#include <algorithm>
#include <cmath>

namespace dorvo::ui_kit {

QString toString(CustomCtxMenuExpansion expansion)
{
    return expansion == CustomCtxMenuExpansion::forceLeft ? QStringLiteral("CustomCtxMenuExpansion.forceLeft")
                                                          : QStringLiteral("CustomCtxMenuExpansion.auto");
}

CustomCtxMenuExpansion expansionFromString(const QString &name)
{
    // Takes the bare value name only; other text, including the prefixed form from toString(),
    // means auto.
    return name == QLatin1String("forceLeft") ? CustomCtxMenuExpansion::forceLeft : CustomCtxMenuExpansion::auto_;
}

QString toString(ButtonType type)
{
    // Without a default branch, compilers can warn when a new value has no name here.
    switch (type) {
    case ButtonType::filled: return QStringLiteral("ButtonType.filled");
    case ButtonType::outlined: return QStringLiteral("ButtonType.outlined");
    case ButtonType::text: return QStringLiteral("ButtonType.text");
    }
    return {};
}

QString toString(CalloutType type)
{
    switch (type) {
    case CalloutType::warning: return QStringLiteral("CalloutType.warning");
    case CalloutType::error: return QStringLiteral("CalloutType.error");
    case CalloutType::info: return QStringLiteral("CalloutType.info");
    }
    return {};
}

QSizeF AnchoredPopupLayout::maxContentSize(const QSizeF &overlay) const
{
    const double w = std::max(0.0, overlay.width() - padding.left() - padding.right() - 2 * margin);
    // The popup sits above its anchor, so the anchor caps the height. With margin 8, no padding,
    // an overlay of 400 by 800 and the anchor at y 300, the content may be 384 by 292.
    const double bottom = std::min(anchor.y(), overlay.height() - padding.bottom() - margin);
    const double h = std::max(0.0, bottom - padding.top() - margin);
    return {w, h};
}

QPointF AnchoredPopupLayout::position(const QSizeF &overlay, const QSizeF &content) const
{
    // Must stay the same bottom as in maxContentSize(): y has no upper-edge check of its own and
    // relies on the content keeping to that height.
    const double bottom = std::min(anchor.y(), overlay.height() - padding.bottom() - margin);
    const double y = bottom - content.height();
    double x = expansion == CustomCtxMenuExpansion::forceLeft ? anchor.x() - content.width() : anchor.x();
    const double rightLimit = overlay.width() - padding.right() - margin;
    if (x + content.width() > rightLimit)
        x = rightLimit - content.width();
    // The left bound comes last: a popup wider than the room starts at the left margin.
    if (x < padding.left() + margin)
        x = padding.left() + margin;
    return {x, y};
}

bool AnchoredPopupLayout::shouldRelayout(const AnchoredPopupLayout &previous) const
{
    return anchor != previous.anchor || expansion != previous.expansion || padding != previous.padding;
}

QPointF popupMenuPosition(const QPointF &anchor, CustomCtxMenuExpansion expansion, const QSizeF &popup,
                          const QSizeF &overlay)
{
    constexpr double kScreenPadding = 8;
    double x = expansion == CustomCtxMenuExpansion::forceLeft ? anchor.x() - popup.width() : anchor.x();
    double y = anchor.y();
    x = std::min(x, overlay.width() - kScreenPadding - popup.width());
    y = std::min(y, overlay.height() - kScreenPadding - popup.height());
    // An anchor nearer to the edge than 8 is itself the lower bound: a menu opened at x 3 stays
    // there, while one that forceLeft puts at -70 moves in to 8.
    x = std::max(x, std::min(kScreenPadding, anchor.x()));
    y = std::max(y, std::min(kScreenPadding, anchor.y()));
    // An anchor outside the overlay makes the bound above negative, so 0 has the last word.
    return {std::max(0.0, x), std::max(0.0, y)};
}

QString fitNames(const QStringList &names, double width, const std::function<double(const QString &)> &measure,
                 const QString &emptyText)
{
    if (names.isEmpty())
        return emptyText;
    if (names.size() == 1)
        return names.first();
    QString accepted;
    const qsizetype n = names.size();
    // Tries ever longer lists: for Ann, Bob and Cy these are "Ann, +2", "Ann, Bob, +1" and "Ann,
    // Bob, Cy". The last one that fit before the first failure wins.
    for (qsizetype k = 1; k <= n; ++k) {
        QString candidate = names.mid(0, k).join(QStringLiteral(", "));
        if (k < n)
            candidate += QStringLiteral(", +") + QString::number(n - k);
        // The fit is strict: at width 128 a text measuring 99 is accepted and one measuring 100 is
        // not.
        if (!(measure(candidate) + 28 < width))
            break;
        accepted = candidate;
    }
    // If even the first candidate is too wide, the first name is returned alone, without a count
    // and whatever its width.
    return accepted.isEmpty() ? names.first() : accepted;
}

std::optional<int> stepperValueFromText(const QString &text, int current, int min, int max)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong parsed = text.toLongLong(&ok);
    if (!ok) {
        // Beyond the range of a long long the digits still mean "too large".
        if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            return max != current ? std::optional<int>(max) : std::nullopt;
        return std::nullopt;
    }
    // Clamped before narrowing to int, so 5000000000 with a max of 10 gives 10 instead of a
    // wrapped number. min must not exceed max.
    const int value = int(std::clamp<qlonglong>(parsed, min, max));
    if (value == current)
        return std::nullopt;
    return value;
}

QMarginsF sheetPagePadding(bool hasActions, bool edgeToEdge)
{
    const double h = edgeToEdge ? 0 : 20;
    return {h, hasActions ? 20.0 : 24.0, h, hasActions ? 96.0 : 32.0};
}

QMarginsF formModalPadding(bool hasActions)
{
    constexpr double kTabViewPadding = 20;
    constexpr double kActionBarHeight = 72;
    return {kTabViewPadding, kTabViewPadding, kTabViewPadding,
            kTabViewPadding + (hasActions ? kActionBarHeight : 0)};
}

double toastBottomMargin(double keyboardInset, double safeAreaBottom, double windowWidth)
{
    // An open keyboard replaces both the safe area and the extra 71: an inset of 300 gives 324.
    // Without it, a safe area of 34 gives 129 up to width 1000 and 58 beyond.
    if (keyboardInset > 0)
        return keyboardInset + 24;
    return safeAreaBottom + 24 + (isTabletOrSmaller(windowWidth) ? 71 : 0);
}

std::optional<double> keepVisibleTarget(double fieldTop, double fieldHeight, double viewport, double reserve,
                                        double offset, double minOffset, double maxOffset)
{
    const double limit = viewport - reserve;
    // Only the bottom edge counts. A field at 500 with height 60, in a viewport of 600 with 100
    // reserved, overshoots by 60, so offset 200 becomes 260.
    const double overshoot = fieldTop + fieldHeight - limit;
    if (overshoot <= 0)
        return std::nullopt;
    // Content shorter than the viewport puts maxOffset below minOffset, and std::clamp needs
    // ordered bounds; the inner max then pins the target to minOffset.
    const double target = std::clamp(offset + overshoot, minOffset, std::max(minOffset, maxOffset));
    // Moves of one unit or less are dropped, which also covers a flickable already at its end.
    if (std::abs(target - offset) <= 1)
        return std::nullopt;
    return target;
}

}  // namespace dorvo::ui_kit
