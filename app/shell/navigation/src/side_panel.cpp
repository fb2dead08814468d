/*
 * Names the sidebar sections as text and defines the provider family that keeps one expanded state
 * per section.
 */
#include "dorvo/shell/navigation/side_panel.h"

namespace dorvo::shell {

QString sidebarTypeText(SidebarType type)
{
    switch (type) {
    case SidebarType::Chat:
        return QStringLiteral("SidebarType.chat");
    case SidebarType::KnowledgeBase:
        return QStringLiteral("SidebarType.knowledgeBase");
    case SidebarType::Settings:
        return QStringLiteral("SidebarType.settings");
    }
    // Reached by a value outside the enum, such as 7 cast to SidebarType.
    return {};
}

const state::NotifierProviderFamily<SidePanelExpandedNotifier, SidebarType> sidePanelExpandedProvider(
    QStringLiteral("sidePanelExpandedProvider"), state::Lifetime::KeepAlive);

}  // namespace dorvo::shell

#include "dorvo/shell/navigation/moc_side_panel.cpp"
