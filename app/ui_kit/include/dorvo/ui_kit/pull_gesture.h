#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;

namespace dorvo::ui_kit {

/// The touchpad's part of pull to refresh: a two-finger scroll towards the top of a list that is
/// already at its top pulls the list down instead of doing nothing. It watches the list's wheel
/// events (a mouse wheel's notches never pull) and reports how far the list is pulled; when the
/// fingers lift (or the scrolling pauses) it reports the pull the gesture ended with.
class PullGesture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The list (a Flickable); its `atYBeginning` tells whether it is at its top.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    /// How far the list is pulled now, in pixels.
    Q_PROPERTY(double pull READ pull NOTIFY pullChanged)
    /// False: wheel events pass untouched.
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    /// A scroll that pauses this long counts as ended (not every touchpad reports the lift).
    static constexpr int kPauseMs = 200;

    explicit PullGesture(QObject *parent = nullptr);
    ~PullGesture() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    double pull() const { return m_pull; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void targetChanged();
    void pullChanged();
    void enabledChanged();
    /// The gesture ended while the list was pulled by `pull` pixels.
    void released(double pull);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onWheel(const QWheelEvent &event);
    void setPull(double pull);
    void finish();

    QPointer<QQuickItem> m_target;
    double m_pull = 0;
    bool m_enabled = true;
    QTimer m_pause;
};

}  // namespace dorvo::ui_kit
