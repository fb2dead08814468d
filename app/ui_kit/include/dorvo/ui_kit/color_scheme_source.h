#pragma once

#include <QDBusVariant>
#include <QObject>

#include <memory>
#include <optional>

namespace dorvo::ui_kit {

/// Where the desktop's light/dark preference comes from (faked in tests).
class ColorSchemeSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    /// True when the desktop prefers a dark appearance.
    virtual bool prefersDark() const = 0;

signals:
    /// The preference changed.
    void changed();
};

/// Reads "color-scheme" of "org.freedesktop.appearance" from the freedesktop settings portal
/// (1 = dark, 2 = light); without a portal answer, or with "no preference", the application
/// palette decides (a dark window colour means dark).
class PortalColorSchemeSource : public ColorSchemeSource {
    Q_OBJECT

public:
    /// Starts an asynchronous read of the portal and listens for its changes.
    explicit PortalColorSchemeSource(QObject *parent = nullptr);
    bool prefersDark() const override;

    /// Maps a portal value to a preference: 1 dark, 2 light, anything else none.
    static std::optional<bool> fromPortalValue(uint value);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void applyPortalValue(uint value);

    std::optional<bool> m_portal;
};

}  // namespace dorvo::ui_kit
