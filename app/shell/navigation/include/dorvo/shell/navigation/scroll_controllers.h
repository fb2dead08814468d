#pragma once

#include <dorvo/state/container.h>
#include <dorvo/state/family.h>
#include <dorvo/state/providers.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

QT_BEGIN_NAMESPACE
class QPropertyAnimation;
QT_END_NAMESPACE

namespace dorvo::shell {

/// The scroll views (Flickables) of one page, or the one the shell's second tap scrolls: the
/// "positions" attached to it, in the order they came.
class ScrollController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("scroll controllers come from the registry or the navigation shell")
    /// How many scroll views are attached.
    Q_PROPERTY(int positionCount READ positionCount NOTIFY positionsChanged)

public:
    explicit ScrollController(QObject *parent = nullptr);
    ~ScrollController() override;

    /// Adds a Flickable (once); a destroyed one leaves by itself.
    Q_INVOKABLE void attach(QQuickItem *flickable);
    /// Removes a Flickable.
    Q_INVOKABLE void detach(QQuickItem *flickable);
    /// Removes every Flickable and stops a running scroll.
    void detachAll();

    /// The attached Flickables that still exist, oldest first.
    QList<QQuickItem *> positions() const;
    int positionCount() const { return int(positions().size()); }

    /// The vertical offset of a Flickable and its smallest possible offset.
    static double offsetOf(const QQuickItem &flickable);
    static double minExtentOf(const QQuickItem &flickable);

    /// Scrolls the one attached Flickable to its top over `durationMs` (ease in and out); false,
    /// doing nothing, unless exactly one is attached.
    bool animateToTop(int durationMs = 400);
    /// True while a scroll to the top runs.
    bool animating() const;

signals:
    /// A Flickable was attached or detached.
    void positionsChanged();

private:
    void prune();

    QList<QPointer<QQuickItem>> m_positions;
    QPointer<QPropertyAnimation> m_animation;
};

/// One scroll controller per page location (the matched location, no query), kept while
/// someone holds it: the page's scroll views attach to it, the shell reads it. Creating and
/// disposing one is logged at debug level.
extern const state::ProviderFamily<std::shared_ptr<ScrollController>, QString> scrollControllerRegistry;

/// A page's scroll view joins the controller of the page's location while this element lives:
///   ScrollControllerRegistration { key: page.route.matchedLocation; flickable: list }
/// Only such scroll views follow the shell's second tap on the current section.
class ScrollControllerRegistration : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The page's location key.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    /// The scroll view (a Flickable, ListView, GridView...).
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    /// The container; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit ScrollControllerRegistration(QObject *parent = nullptr);
    ~ScrollControllerRegistration() override;

    QString key() const { return m_key; }
    void setKey(const QString &key);
    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void keyChanged();
    void flickableChanged();
    void containerChanged();

private:
    void release();
    void acquire();

    QString m_key;
    QPointer<QQuickItem> m_flickable;
    QPointer<state::Container> m_container;
    std::shared_ptr<ScrollController> m_controller;
    QPointer<QQuickItem> m_attached;
    state::Subscription m_hold;
    bool m_complete = false;
};

}  // namespace dorvo::shell
