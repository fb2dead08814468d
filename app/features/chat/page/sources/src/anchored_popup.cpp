/*
 * Computes where a composer menu is anchored above its button and the rectangle its card takes up
 * in the window.
 */
#include "dorvo/chat/sources/anchored_popup.h"

#include <algorithm>

namespace dorvo::chat {

MenuAnchor menuAnchorFor(const QRectF &button, bool compact)
{
    const double y = button.top() - kMenuAnchorGap;
    if (compact)
        return {QPointF(button.left(), y), ui_kit::CustomCtxMenuExpansion::auto_};
    return {QPointF(button.right(), y), ui_kit::CustomCtxMenuExpansion::forceLeft};
}

QRectF anchoredPopupRect(const MenuAnchor &anchor, const QSizeF &window, const QMarginsF &safeArea, double maxWidth,
                         double contentHeight)
{
    ui_kit::AnchoredPopupLayout layout;
    layout.anchor = anchor.anchor;
    layout.expansion = anchor.placement;
    layout.padding = safeArea;
    const QSizeF room = layout.maxContentSize(window);
    // A negative content height counts as 0, but the padding is still added: 100 becomes 112, and
    // with 90 of room the card is 90 high.
    const QSizeF size(std::min(room.width(), maxWidth),
                      std::min(room.height(), std::max(0.0, contentHeight) + 2 * kMenuCardPadding));
    return QRectF(layout.position(window, size), size);
}

}  // namespace dorvo::chat
