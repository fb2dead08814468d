#pragma once

#include <dorvo/shell/routing/app_routes.h>

#include <QDebug>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace dorvo::shell {

class AppLocalizations;

/// The page of a value's name ("people"); none for a name that is no page's.
std::optional<SettingsPageEnum> settingsPageFromName(const QString &name);
/// Code point of the page's icon (24 px in the page headers and the menu's tiles).
int settingsPageIcon(SettingsPageEnum page);
/// The key of the page's label in the text tables ("settingsPagePersonal").
QString settingsPageLabelKey(SettingsPageEnum page);
/// The page's label in the language of `texts`.
QString settingsPageLabel(SettingsPageEnum page, const AppLocalizations &texts);

/// Writes the page's text form ("SettingsPageEnum.people"), so family members carry it in their names.
QDebug operator<<(QDebug debug, SettingsPageEnum page);

/// What views know of the settings pages, by the values' names: their order, paths, icons and
/// label keys, and the page of a location. Views never write a settings location themselves.
class SettingsPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SettingsPages(QObject *parent = nullptr) : QObject(parent) {}

    /// Every page's name, in menu order.
    Q_INVOKABLE QStringList names() const;
    /// The page of a location (the longest page path it starts with; the overview when none).
    Q_INVOKABLE QString fromLocation(const QString &location) const;
    /// The full path of the page's route; empty for an unknown name.
    Q_INVOKABLE QString path(const QString &name) const;
    /// Code point of the page's icon; 0 for an unknown name.
    Q_INVOKABLE int icon(const QString &name) const;
    /// The key of the page's label in the texts (`texts[key]` in a binding follows the language).
    Q_INVOKABLE QString labelKey(const QString &name) const;
};

}  // namespace dorvo::shell
