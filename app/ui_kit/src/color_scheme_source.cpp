/*
 * Tells whether the desktop prefers dark: from the settings portal on the session bus once that
 * has given a preference, else from the application palette. The constructor subscribes to changes
 * and then asks for the present value without blocking. Both paths unwrap the value and end in one
 * method, which stores it and signals only when the answer flips.
 */
#include "color_scheme_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace dorvo::ui_kit {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
uint unwrap(QVariant value)
{
    // Each turn peels one wrapper, so a bare number passes straight through. A value that is no
    // number becomes 0, which counts as no preference.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}
}  // namespace

PortalColorSchemeSource::PortalColorSchemeSource(QObject *parent) : ColorSchemeSource(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kGroup << kKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    // An error or a timeout after 2000 ms leaves the stored preference as it was, so the palette
    // goes on deciding if none has arrived.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError())
            applyPortalValue(unwrap(reply.value()));
        w->deleteLater();
    });
}

bool PortalColorSchemeSource::prefersDark() const
{
    if (m_portal)
        return *m_portal;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

std::optional<bool> PortalColorSchemeSource::fromPortalValue(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

void PortalColorSchemeSource::onSettingChanged(const QString &group, const QString &key,
                                               const QDBusVariant &value)
{
    if (group == kGroup && key == kKey)
        applyPortalValue(unwrap(value.variant()));
}

void PortalColorSchemeSource::applyPortalValue(uint value)
{
    // The answers are compared, not the stored values: going from none to 1 over an already dark
    // palette emits nothing.
    const bool before = prefersDark();
    m_portal = fromPortalValue(value);
    if (prefersDark() != before)
        emit changed();
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_color_scheme_source.cpp"
