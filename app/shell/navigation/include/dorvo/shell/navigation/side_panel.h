#pragma once

#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::shell {

/// The sections whose side panel folds away.
namespace SidebarTypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(SidebarType)
/// QML reads the values as SidebarType.Chat, SidebarType.KnowledgeBase, SidebarType.Settings.
enum class SidebarType { Chat, KnowledgeBase, Settings };
Q_ENUM_NS(SidebarType)
}  // namespace SidebarTypes
using SidebarTypes::SidebarType;

/// "SidebarType.chat", "SidebarType.knowledgeBase", "SidebarType.settings".
QString sidebarTypeText(SidebarType type);

/// Whether one section's side panel is expanded.
class SidePanelExpandedNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<bool>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SidePanelExpandedNotifier comes from sidePanelExpandedProvider")
    /// True while the panel is expanded.
    Q_PROPERTY(bool expanded READ expanded NOTIFY stateChanged)

public:
    explicit SidePanelExpandedNotifier(SidebarType = SidebarType::Chat) {}

    bool expanded() const { return state(); }
    /// Folds an expanded panel, expands a folded one.
    Q_INVOKABLE void toggle() { setState(!state()); }
    /// Expands the panel (the pages' "Expand" buttons).
    Q_INVOKABLE void expand() { setState(true); }

protected:
    // Panels start open: a page that hides its panel is the exception, and it says so by
    // collapsing; the pages that need their panel call expand.
    bool build() override { return true; }
};

/// The expanded state of each section's side panel, for the whole run (never stored).
extern const state::NotifierProviderFamily<SidePanelExpandedNotifier, SidebarType> sidePanelExpandedProvider;

/// A view's hold on one section's expanded state.
class SidePanelExpandedHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<SidePanelExpandedNotifier, SidebarType>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held state, or null.
    Q_PROPERTY(dorvo::shell::SidePanelExpandedNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The section (a SidebarType value).
    Q_PROPERTY(int type READ type WRITE setType NOTIFY keyChanged)

public:
    explicit SidePanelExpandedHandle(QObject *parent = nullptr)
        : NotifierFamilyHandle(sidePanelExpandedProvider, parent)
    {
    }
    int type() const { return int(key()); }
    void setType(int type) { setKey(SidebarType(type)); }
};

}  // namespace dorvo::shell
