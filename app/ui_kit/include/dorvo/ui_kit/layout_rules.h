#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace dorvo::ui_kit {

/// The popup's direction relative to its anchor (`auto` is spelled `auto_` in C++).
enum class CustomCtxMenuExpansion { auto_, forceLeft };
/// "CustomCtxMenuExpansion.auto" or "CustomCtxMenuExpansion.forceLeft".
QString toString(CustomCtxMenuExpansion expansion);
/// Reads "auto" / "forceLeft" (anything else is auto).
CustomCtxMenuExpansion expansionFromString(const QString &name);

/// The visual kind of an `AsyncButton`.
enum class ButtonType { filled, outlined, text };
/// "ButtonType." followed by the value name.
QString toString(ButtonType type);

/// The kind of a callout; decides its colour.
enum class CalloutType { warning, error, info };
/// "CalloutType." followed by the value name.
QString toString(CalloutType type);

/// Placement of the client's own anchored popups: they open above the anchor and keep a margin
/// of 12 to every edge of the safe area.
struct AnchoredPopupLayout {
    QPointF anchor;
    CustomCtxMenuExpansion expansion = CustomCtxMenuExpansion::auto_;
    /// The window's safe-area insets when the popup opened.
    QMarginsF padding;
    double margin = 12;

    /// Largest size the content may take in an overlay of that size.
    QSizeF maxContentSize(const QSizeF &overlay) const;
    /// Top-left corner of content of that size.
    QPointF position(const QSizeF &overlay, const QSizeF &content) const;
    /// Whether a layout with these values must lay out again compared with `previous`.
    bool shouldRelayout(const AnchoredPopupLayout &previous) const;
};

/// Top-left corner of a popup menu at `anchor`: `auto` puts its top-left corner there,
/// `forceLeft` its top-right corner; then the menu is kept inside the overlay with 8 to spare.
QPointF popupMenuPosition(const QPointF &anchor, CustomCtxMenuExpansion expansion,
                          const QSizeF &popup, const QSizeF &overlay);

/// The one line of member names that fits `width`: "Empty" text for none, the one name, else the
/// longest "A, B, +n" whose measured width plus 28 is below `width` (the first name when none is).
QString fitNames(const QStringList &names, double width, const std::function<double(const QString &)> &measure,
                 const QString &emptyText);

/// The value a typed stepper text sends: none for empty or non-integer text or when the clamped
/// value equals `current`; otherwise the value clamped to min…max.
std::optional<int> stepperValueFromText(const QString &text, int current, int min = 1, int max = 1000);

/// Padding around a sheet page's body: 20 / 0 (edge to edge) at the sides, 20 or 24 on top and
/// 96 or 32 at the bottom with or without an action bar.
QMarginsF sheetPagePadding(bool hasActions, bool edgeToEdge);

/// Padding around a form modal's tab views: 20 on every side, and the 72-high action bar added
/// at the bottom when there is one, so the last field ends 20 above the bar's top line.
QMarginsF formModalPadding(bool hasActions);

/// The distance of a toast from the window's bottom edge.
double toastBottomMargin(double keyboardInset, double safeAreaBottom, double windowWidth);

/// The offset that brings a focused field's bottom above `viewport − reserve`, or none when it is
/// already visible or the move would be 1 px or less. `fieldTop` is relative to the viewport.
std::optional<double> keepVisibleTarget(double fieldTop, double fieldHeight, double viewport, double reserve,
                                        double offset, double minOffset, double maxOffset);

/// Horizontal shift of the shimmer gradient: width × (2t − 1).
inline double slidingGradientShift(double t, double width) { return width * (2 * t - 1); }

}  // namespace dorvo::ui_kit
