#pragma once

#include <dorvo/state/qml_container_slot.h>
#include <dorvo/state/container.h>
#include <dorvo/state/element.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace dorvo::shell {

/// The two preferences the user chooses on the preferences page, as views read and write them:
/// the theme mode and the language. It keeps no copy of its own: it shows what the app's settings
/// hold and writes through them, so the root view and every other reader follow at once.
class AppPreferences : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to read; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The stored theme mode's name: "system" (also for none or an unknown one), "light" or "dark".
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    /// The stored language's code: "de" (the default) or "en".
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
    explicit AppPreferences(QObject *parent = nullptr);
    ~AppPreferences() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    QString themeMode() const { return m_themeMode; }
    QString language() const { return m_language; }

    void classBegin() override {}
    void componentComplete() override;

    /// The theme modes in the order the appearance field offers them.
    static const QStringList &themeModes();

    /// Stores the theme mode under "themeMode" and notifies the settings' listeners. A value that
    /// names no theme mode (nothing chosen) is ignored; so is a call without settings.
    Q_INVOKABLE void setThemeMode(const QString &mode);
    /// Stores the language code under "language" and notifies the settings' listeners. A code the
    /// client has no texts for (nothing chosen) is ignored; so is a call without settings.
    Q_INVOKABLE void setLanguage(const QString &code);

signals:
    void containerChanged();
    void themeModeChanged();
    void languageChanged();

private:
    void connectToContainer();
    void show(const QString &themeMode, const QString &language);

    state::QmlContainerSlot m_container{[this] { connectToContainer(); }};
    state::Subscription m_settings;
    QString m_themeMode = QStringLiteral("system");
    QString m_language = QStringLiteral("de");
};

}  // namespace dorvo::shell
