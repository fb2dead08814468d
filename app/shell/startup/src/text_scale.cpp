/*
 * Obtains the desktop's text scaling factor from the settings portal over the D-Bus session bus
 * and limits it to a usable range. The constructor subscribes to changes and starts one
 * asynchronous read, and both paths end in apply, which stores a new factor and signals it. The
 * stored factor is the raw one; clampTextScale is a separate step for whoever lays out text.
 */
#include "dorvo/shell/startup/text_scale.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <cmath>

namespace dorvo::shell {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("text-scaling-factor");
// An answer that has not come by then never changes the start-up's layout.
constexpr int kReadTimeoutMs = 2000;

}  // namespace

double clampTextScale(double systemScale)
{
    // Checked before clamping because std::clamp would pass NaN through, every comparison with NaN
    // being false. Zero and negative factors mean normal size here, not the smallest allowed one.
    if (!std::isfinite(systemScale) || systemScale <= 0)
        return 1.0;
    return std::clamp(systemScale, kMinTextScale, kMaxTextScale);
}

PortalTextScaleSource::PortalTextScaleSource(QObject *parent) : TextScaleSource(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first read, so a change made while that read is pending is not missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

void PortalTextScaleSource::read(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kGroup << kKey;
    // As a child of this object the watcher goes away with it, so the handler cannot run on a
    // destroyed source.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<QVariant> reply = *finished;
        // Deleted later because this code runs inside the watcher's own signal.
        finished->deleteLater();
        if (!reply.isError()) {
            apply(reply.value());
            return;
        }
        // Portals before version 2 have only the older Read, which wraps the value once more.
        if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod)
            read(QStringLiteral("Read"));
    });
}

std::optional<double> PortalTextScaleSource::scaleFromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    while (inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const double scale = inner.toDouble(&ok);
    const int type = inner.userType();
    if (!ok || (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::UInt))
        return std::nullopt;
    return scale;
}

void PortalTextScaleSource::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The subscription covers every setting the portal announces, so other groups and keys are
    // dropped here.
    if (group == kGroup && key == kKey)
        apply(value.variant());
}

void PortalTextScaleSource::apply(const QVariant &value)
{
    const std::optional<double> scale = scaleFromPortalValue(value);
    // An unusable value keeps the last good factor, and a repeated one sends no signal, which
    // spares a needless layout.
    if (!scale || *scale == m_scale)
        return;
    m_scale = *scale;
    emit changed();
}

const state::Provider<std::shared_ptr<TextScaleSource>> textScaleSourceProvider(
    QStringLiteral("textScaleSourceProvider"),
    [](state::Ref) -> std::shared_ptr<TextScaleSource> { return std::make_shared<PortalTextScaleSource>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell

#include "dorvo/shell/startup/moc_text_scale.cpp"
