#pragma once

#include <QFont>
#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace dorvo::ui_kit {

/// Geometry and text helpers that the kit's QML views call.
class KitUtils : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// Creates the helper.
    explicit KitUtils(QObject *parent = nullptr);

    /// Bottom-left corner of the item in window coordinates; (0, 0) when not laid out.
    Q_INVOKABLE QPointF viewBottomLeft(QQuickItem *item) const;
    /// Bottom-right corner of the item in window coordinates; (0, 0) when not laid out.
    Q_INVOKABLE QPointF viewBottomRight(QQuickItem *item) const;
    /// Centre of the item in window coordinates.
    Q_INVOKABLE QPointF viewCenter(QQuickItem *item) const;
    /// The content item of the item's window (where modals and popups are parented).
    Q_INVOKABLE QQuickItem *windowContentItem(QQuickItem *item) const;
    /// The one line of names that fits `width` when drawn in `font`.
    Q_INVOKABLE QString fitNames(const QStringList &names, double width, const QFont &font,
                                 const QString &emptyText) const;
    /// The value a typed stepper text sends, or undefined.
    Q_INVOKABLE QVariant stepperValue(const QString &text, int current, int min, int max) const;
    /// Top-left corner of a popup menu ("auto" or "forceLeft").
    Q_INVOKABLE QPointF popupMenuPosition(const QPointF &anchor, const QString &expansion,
                                          const QSizeF &popup, const QSizeF &overlay) const;
    /// {left, top, right, bottom} of a sheet page's body.
    Q_INVOKABLE QVariantMap sheetPagePadding(bool hasActions, bool edgeToEdge) const;
    /// {left, top, right, bottom} of a form modal's tab views.
    Q_INVOKABLE QVariantMap formModalPadding(bool hasActions) const;
    /// Distance of a toast from the bottom of the window.
    Q_INVOKABLE double toastBottomMargin(double keyboardInset, double safeAreaBottom, double windowWidth) const;
    /// Horizontal shift of the shimmer gradient at fraction t.
    Q_INVOKABLE double slidingGradientShift(double t, double width) const;
    /// Upper-cased first character of a name, "?" when empty.
    Q_INVOKABLE QString initialOf(const QString &name) const;
    /// The text of a code point of the icon font.
    Q_INVOKABLE QString glyph(int codePoint) const;
};

}  // namespace dorvo::ui_kit
