/*
 * Gives QML access to the kit's layout functions and to a few geometry and text helpers. The
 * forwarding methods only convert: expansion names, fonts, margins and missing results become
 * types that the other side understands. The geometry helpers answer in scene coordinates and need
 * an item that is in a window. No method changes any state, so calls may come in any order.
 */
#include "kit_utils.h"
#include "layout_rules.h"

#include <QFontMetricsF>
#include <QQuickWindow>

namespace dorvo::ui_kit {

KitUtils::KitUtils(QObject *parent) : QObject(parent) {}

QPointF KitUtils::viewBottomLeft(QQuickItem *item) const
{
    // An item outside a window, or with neither width nor height, yields (0, 0). One positive side
    // is enough to get a real corner.
    if (!item || !item->window() || (item->width() <= 0 && item->height() <= 0))
        return {};
    return item->mapToScene(QPointF(0, item->height()));
}

QPointF KitUtils::viewBottomRight(QQuickItem *item) const
{
    if (!item || !item->window() || (item->width() <= 0 && item->height() <= 0))
        return {};
    return item->mapToScene(QPointF(item->width(), item->height()));
}

QPointF KitUtils::viewCenter(QQuickItem *item) const
{
    // Unlike for the corners, the size is not checked: an item of zero size yields its own
    // position.
    if (!item || !item->window())
        return {};
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

QQuickItem *KitUtils::windowContentItem(QQuickItem *item) const
{
    return item && item->window() ? item->window()->contentItem() : nullptr;
}

QString KitUtils::fitNames(const QStringList &names, double width, const QFont &font,
                           const QString &emptyText) const
{
    const QFontMetricsF metrics(font);
    // The namespace is needed: inside the class, the bare name finds this method instead of the
    // free function. Capturing the metrics by reference works because the measuring ends before
    // this call returns.
    return ui_kit::fitNames(names, width, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); },
                            emptyText);
}

QVariant KitUtils::stepperValue(const QString &text, int current, int min, int max) const
{
    const auto value = stepperValueFromText(text, current, min, max);
    // An invalid QVariant reaches QML as undefined, which tells "nothing to change" apart from the
    // number 0.
    return value ? QVariant(*value) : QVariant();
}

QPointF KitUtils::popupMenuPosition(const QPointF &anchor, const QString &expansion, const QSizeF &popup,
                                    const QSizeF &overlay) const
{
    return ui_kit::popupMenuPosition(anchor, expansionFromString(expansion), popup, overlay);
}

QVariantMap KitUtils::sheetPagePadding(bool hasActions, bool edgeToEdge) const
{
    const QMarginsF m = ui_kit::sheetPagePadding(hasActions, edgeToEdge);
    // QML gets the margins as a map, so a view reads them as plain properties such as
    // padding.left.
    return {{QStringLiteral("left"), m.left()},
            {QStringLiteral("top"), m.top()},
            {QStringLiteral("right"), m.right()},
            {QStringLiteral("bottom"), m.bottom()}};
}

QVariantMap KitUtils::formModalPadding(bool hasActions) const
{
    const QMarginsF m = ui_kit::formModalPadding(hasActions);
    return {{QStringLiteral("left"), m.left()},
            {QStringLiteral("top"), m.top()},
            {QStringLiteral("right"), m.right()},
            {QStringLiteral("bottom"), m.bottom()}};
}

double KitUtils::toastBottomMargin(double keyboardInset, double safeAreaBottom, double windowWidth) const
{
    return ui_kit::toastBottomMargin(keyboardInset, safeAreaBottom, windowWidth);
}

double KitUtils::slidingGradientShift(double t, double width) const
{
    return ui_kit::slidingGradientShift(t, width);
}

QString KitUtils::initialOf(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A surrogate pair is one character to the reader.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    // Cut first and upper-cased afterwards: " anna" gives "A".
    return trimmed.left(length).toUpper();
}

QString KitUtils::glyph(int codePoint) const
{
    // Code points above 0xFFFF become a surrogate pair, so the string can hold two QChars for one
    // glyph.
    const char32_t cp = char32_t(codePoint);
    return QString::fromUcs4(&cp, 1);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_kit_utils.cpp"
