#pragma once

#include "dorvo/knowledge/kb_routing_state.h"

#include <dorvo/router/router.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace dorvo::knowledge {

/// The knowledge browser's folder history. Every move between spaces and folders goes through
/// it: it records the move and replaces the app's location with the knowledge route of that id.
/// Locations it did not go to itself (a link, the tab bar) are followed into the history when
/// the router reports them. The personal space stands for "the root" wherever the history needs
/// an id for it.
class KbNavigationNotifier
    : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<KbRoutingState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through KbNavigationHandle")
    /// The ids opened, oldest first.
    Q_PROPERTY(QStringList history READ history NOTIFY stateChanged)
    /// The position of the entry shown, -1 while the history is empty.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY stateChanged)
    /// The id shown, or empty.
    Q_PROPERTY(QString currentId READ currentIdText NOTIFY stateChanged)
    /// True when goBack() leads somewhere.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
    /// True when goForward() leads somewhere.
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY stateChanged)

public:
    using Notifier::Notifier;
    ~KbNavigationNotifier() override;

    /// The ids opened, oldest first.
    QStringList history() const { return state().history; }
    /// The position of the entry shown.
    int currentIndex() const { return state().currentIndex; }
    /// The id shown, or empty.
    QString currentIdText() const { return state().currentId().value_or(QString()); }
    /// True when goBack() leads somewhere.
    bool canGoBack() const { return state().canGoBack(); }
    /// True when goForward() leads somewhere.
    bool canGoForward() const { return state().canGoForward(); }
    /// True from a move of this notifier until the turn after it went to its location.
    bool isNavigating() const { return m_navigating > 0; }

    /// Opens a space or folder (none: the personal space) and records it; forward entries are
    /// dropped. Opening the entry already shown only goes there again.
    void openFolder(const std::optional<QString> &id);
    /// Drops `ids` from the history. When the entry shown goes, the history shows its new last
    /// entry, or opens `fallbackId` when given; nothing left means the personal space.
    void removeFromHistory(const QStringList &ids, const std::optional<QString> &fallbackId = std::nullopt,
                           bool navigate = true);
    /// Goes to the previous entry.
    Q_INVOKABLE void goBack();
    /// Goes to the next entry.
    Q_INVOKABLE void goForward();
    /// Goes to the entry shown, without recording anything itself (the location is followed).
    Q_INVOKABLE void showCurrent();
    /// Records a location of the knowledge route that did not come from this notifier.
    void followLocation(const QString &id);

    /// openFolder for QML: an empty id opens the personal space.
    Q_INVOKABLE void open(const QString &id) { openFolder(id.isEmpty() ? std::nullopt : std::optional(id)); }
    /// removeFromHistory for QML: an empty fallback means none.
    Q_INVOKABLE void remove(const QStringList &ids, const QString &fallbackId = {}, bool navigate = true)
    {
        removeFromHistory(ids, fallbackId.isEmpty() ? std::nullopt : std::optional(fallbackId), navigate);
    }

protected:
    KbRoutingState build() override;

private:
    QString personalSpaceId();
    void navigate(const QString &location);
    void onLocationChanged();

    std::shared_ptr<router::Router> m_router;
    QMetaObject::Connection m_locationConnection;
    int m_navigating = 0;
};

/// The one knowledge navigation of the app; it lives as long as the container (its history
/// survives leaving the knowledge section). Rebuilding it starts the history afresh.
extern const state::NotifierProvider<KbNavigationNotifier> kbNavigationProvider;

/// A view's hold on the knowledge navigation.
class KbNavigationHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<KbNavigationNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The knowledge navigation.
    Q_PROPERTY(dorvo::knowledge::KbNavigationNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit KbNavigationHandle(QObject *parent = nullptr) : NotifierHandle(kbNavigationProvider, parent) {}
};

}  // namespace dorvo::knowledge
