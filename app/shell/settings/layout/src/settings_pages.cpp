/*
 * Maps each settings page to its icon, label and label key, and lets QML ask for these by page
 * name. The free functions work on the enum. The SettingsPages methods that take a name first turn
 * it into an enum value with settingsPageFromName, then call the matching function, or return an
 * empty value when there is no such page. Order, names and paths come from the routing functions,
 * so they are not repeated here.
 */
#include "dorvo/shell/settings/layout/settings_pages.h"

#include <dorvo/shell/app_localizations.h>

namespace dorvo::shell {

// Compares against each page's name in turn; the match is exact, so "People" does not find
// "people".
std::optional<SettingsPageEnum> settingsPageFromName(const QString &name)
{
    for (SettingsPageEnum page : allSettingsPages()) {
        if (settingsPageName(page) == name)
            return page;
    }
    return std::nullopt;
}

int settingsPageIcon(SettingsPageEnum page)
{
    switch (page) {
    case SettingsPageEnum::settingsOverview: return 0xEB20;  // settings
    case SettingsPageEnum::personal: return 0xEB4D;          // user
    case SettingsPageEnum::preferences: return 0xEA03;       // adjustments
    case SettingsPageEnum::notifications: return 0xEA35;     // bell
    case SettingsPageEnum::people: return 0xEBF2;            // users
    case SettingsPageEnum::teamspaces: return 0xEBF6;        // building-community
    case SettingsPageEnum::subscription: return 0xEA84;      // credit-card
    case SettingsPageEnum::usage: return 0xEA59;             // chart-bar
    }
    // Reached only by a value outside the listed pages; 0 is also what SettingsPages::icon returns
    // for an unknown name.
    return 0;
}

QString settingsPageLabelKey(SettingsPageEnum page)
{
    QString name = settingsPageName(page);
    // The overview's label key uses a shorter word than its enum value: "overview" becomes
    // "settingsPageOverview", in line with the text that settingsPageLabel reads.
    if (page == SettingsPageEnum::settingsOverview)
        name = QStringLiteral("overview");
    // Needs a name that is not empty, as it writes to the first character.
    name[0] = name[0].toUpper();
    return QStringLiteral("settingsPage") + name;
}

// Calls the text accessors directly, while settingsPageLabelKey builds the key from the name. A
// new page needs a case here and a text whose key fits that pattern, or the two ways to a label
// drift apart.
QString settingsPageLabel(SettingsPageEnum page, const AppLocalizations &texts)
{
    switch (page) {
    case SettingsPageEnum::settingsOverview: return texts.settingsPageOverview();
    case SettingsPageEnum::personal: return texts.settingsPagePersonal();
    case SettingsPageEnum::preferences: return texts.settingsPagePreferences();
    case SettingsPageEnum::notifications: return texts.settingsPageNotifications();
    case SettingsPageEnum::people: return texts.settingsPagePeople();
    case SettingsPageEnum::teamspaces: return texts.settingsPageTeamspaces();
    case SettingsPageEnum::subscription: return texts.settingsPageSubscription();
    case SettingsPageEnum::usage: return texts.settingsPageUsage();
    }
    return {};
}

QDebug operator<<(QDebug debug, SettingsPageEnum page)
{
    // Restores the caller's quoting and spacing on return; without it, noquote and nospace would
    // stay in force for whatever is streamed next.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << toString(page);
    return debug;
}

QStringList SettingsPages::names() const
{
    QStringList names;
    for (SettingsPageEnum page : allSettingsPages())
        names.append(settingsPageName(page));
    return names;
}

QString SettingsPages::fromLocation(const QString &location) const
{
    return settingsPageName(settingsPageFromPath(location));
}

QString SettingsPages::path(const QString &name) const
{
    const std::optional<SettingsPageEnum> page = settingsPageFromName(name);
    return page ? settingsPagePath(*page) : QString();
}

int SettingsPages::icon(const QString &name) const
{
    const std::optional<SettingsPageEnum> page = settingsPageFromName(name);
    return page ? settingsPageIcon(*page) : 0;
}

QString SettingsPages::labelKey(const QString &name) const
{
    const std::optional<SettingsPageEnum> page = settingsPageFromName(name);
    return page ? settingsPageLabelKey(*page) : QString();
}

}  // namespace dorvo::shell

#include "dorvo/shell/settings/layout/moc_settings_pages.cpp"
