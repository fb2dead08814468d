#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace dorvo::ui_kit {

/// Scrolls the nearest vertical Flickable around the focused field just far enough that the
/// field ends above a reserved bottom band; never while the user scrolls, nor during a quiet
/// period after creation. Checks run 150 ms after the last focus or inset change.
class FocusedFieldKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The wrapper item; only fields inside it are kept visible.
    Q_PROPERTY(QQuickItem *container READ container WRITE setContainer NOTIFY containerChanged)
    /// Pixels kept free at the bottom of the scroll view (92 above an action bar, else 0).
    Q_PROPERTY(double bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged)
    /// Milliseconds after creation during which nothing scrolls (500).
    Q_PROPERTY(int quietPeriod READ quietPeriod WRITE setQuietPeriod NOTIFY quietPeriodChanged)
    /// True while the user drags or flings a scroll view around or inside the wrapper.
    Q_PROPERTY(bool userScrolling READ userScrolling NOTIFY userScrollingChanged)

public:
    /// Starts the quiet period.
    explicit FocusedFieldKeeper(QObject *parent = nullptr);

    QQuickItem *container() const { return m_container; }
    /// Sets the wrapper and follows the focus of its window.
    void setContainer(QQuickItem *container);
    double bottomInset() const { return m_bottomInset; }
    /// Sets the reserved band.
    void setBottomInset(double inset);
    int quietPeriod() const { return m_quietPeriod; }
    /// Sets the quiet period (counted from creation).
    void setQuietPeriod(int ms);
    bool userScrolling() const { return m_userScrolling; }

    /// Reports user scrolling of a scroll view inside the content (true at every movement,
    /// false when it comes to rest).
    Q_INVOKABLE void reportUserScroll(bool active);
    /// Runs the check now (tests and callers that know the layout settled).
    Q_INVOKABLE void checkNow();

signals:
    void containerChanged();
    void bottomInsetChanged();
    void quietPeriodChanged();
    void userScrollingChanged();
    /// The keeper moved a scroll view to `offset`.
    void scrolled(double offset);

private slots:
    void schedule();
    void onFlickableActivity();

private:
    void attachWindow();
    void watchFlickable(QQuickItem *flickable);

    QPointer<QQuickItem> m_container;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_watchedFlickable;
    double m_bottomInset = 0;
    int m_quietPeriod = 500;
    bool m_quiet = true;
    bool m_userScrolling = false;
    QTimer m_checkTimer;
    QTimer m_quietTimer;
    QTimer m_idleTimer;
};

}  // namespace dorvo::ui_kit
