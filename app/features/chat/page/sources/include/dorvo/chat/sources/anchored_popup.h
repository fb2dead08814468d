#pragma once

#include <dorvo/ui_kit/layout_rules.h>

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace dorvo::chat {

/// Gap between a button's top edge and the anchor of the menu it opens.
inline constexpr double kMenuAnchorGap = 8;
/// Greatest width of the source menu.
inline constexpr double kSourceMenuMaxWidth = 480;
/// Greatest width of the tool menu.
inline constexpr double kToolMenuMaxWidth = 320;
/// Space inside the card above and below its content.
inline constexpr double kMenuCardPadding = 6;

/// Where a composer menu hangs: its anchor and which of its edges sits there.
struct MenuAnchor {
    QPointF anchor;
    ui_kit::CustomCtxMenuExpansion placement = ui_kit::CustomCtxMenuExpansion::auto_;
    bool operator==(const MenuAnchor &) const = default;
};

/// The anchor of the menu of a button at `button` (window coordinates): 8 above its top edge, at
/// its left edge with the left edge of the menu there in the two-row (compact) composer, else at
/// its right edge with the right edge of the menu there.
MenuAnchor menuAnchorFor(const QRectF &button, bool compact);

/// The card of an anchored pop-up in a window of `window` size with safe-area insets `safeArea`:
/// as wide as the room and `maxWidth` allow, as high as its content (plus the card's padding)
/// and the room above the anchor allow, placed by the kit's anchored layout rules.
QRectF anchoredPopupRect(const MenuAnchor &anchor, const QSizeF &window, const QMarginsF &safeArea, double maxWidth,
                         double contentHeight);


}  // namespace dorvo::chat
