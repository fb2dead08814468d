#pragma once

#include <dorvo/state/providers.h>

#include <QDBusVariant>
#include <QObject>

#include <memory>
#include <optional>

namespace dorvo::shell {

/// The smallest and the largest text scale the client shows.
inline constexpr double kMinTextScale = 0.8;
inline constexpr double kMaxTextScale = 1.3;

/// The system's text scale limited to what the layouts allow: 0.8 to 1.3 (1 for no number).
double clampTextScale(double systemScale);

/// Where the desktop's text scale factor comes from (faked in tests).
class TextScaleSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    /// The desktop's text scale factor; 1 while it is not known.
    virtual double systemTextScale() const = 0;

signals:
    /// The factor changed.
    void changed();
};

/// Reads "text-scaling-factor" of "org.gnome.desktop.interface" from the freedesktop settings
/// portal, asynchronously: ReadOne, or Read on portals that lack it. Follows the portal's changes.
/// Without a session bus or an answer the factor stays 1.
class PortalTextScaleSource : public TextScaleSource {
    Q_OBJECT

public:
    /// Starts the read at once; the UI thread never waits for the bus.
    explicit PortalTextScaleSource(QObject *parent = nullptr);
    double systemTextScale() const override { return m_scale; }

    /// The factor of a portal value (numbers wrapped in one or more variants); none for another type.
    static std::optional<double> scaleFromPortalValue(const QVariant &value);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &method);
    void apply(const QVariant &value);

    double m_scale = 1.0;
};

/// The desktop's text scale source for the root view; tests override it with a fake.
extern const state::Provider<std::shared_ptr<TextScaleSource>> textScaleSourceProvider;

}  // namespace dorvo::shell
