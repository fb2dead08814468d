#pragma once

#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/navigation/scroll_controllers.h>
#include <dorvo/state/qml_container_slot.h>
#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace dorvo::shell {

class AppSettings;
class TextScaleSource;

/// What the root view (DorvoApp.qml) shows the whole application with: the texts of the chosen
/// language, the theme mode and the language of the settings (each followed on its own, so a
/// change of one does not touch what depends on the other), the clamped text scale, the current
/// breakpoint and the one primary scroll controller.
class RootViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// "dorvo AI".
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The languages the client has texts for, in order: "de", "en".
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT)
    /// The texts of the chosen language; null until the element is complete.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts NOTIFY textsChanged)
    /// The chosen language's code ("de" or "en").
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeNameChanged)
    /// The stored theme mode as the kit's theme takes it: "system", "light" or "dark".
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    /// The desktop's text scale factor (1 while unknown).
    Q_PROPERTY(double systemTextScale READ systemTextScale NOTIFY textScaleChanged)
    /// The text scale the views use: the desktop's, limited to 0.8 to 1.3.
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    /// The window width the breakpoint is taken from; the root view binds it to its width.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    /// The responsive breakpoint of the window width: "MOBILE", "TABLET" or "DESKTOP".
    Q_PROPERTY(QString breakpoint READ breakpoint NOTIFY breakpointChanged)
    /// The primary scroll controller, created once with the root view.
    Q_PROPERTY(dorvo::shell::ScrollController *primaryScrollController READ primaryScrollController CONSTANT)

public:
    explicit RootViewState(QObject *parent = nullptr);
    ~RootViewState() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    QString title() const;
    QStringList supportedLocales() const;
    AppTexts *texts() const { return m_texts; }
    QString localeName() const;
    QString themeMode() const;
    double systemTextScale() const;
    double textScale() const;
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    QString breakpoint() const;
    ScrollController *primaryScrollController() const { return m_primaryScrollController; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void textsChanged();
    void localeNameChanged();
    void themeModeChanged();
    void textScaleChanged();
    void windowWidthChanged();
    void breakpointChanged();

private:
    void acquire();

    state::QmlContainerSlot m_container{[this] { acquire(); }};
    std::vector<state::Subscription> m_holds;
    QPointer<AppSettings> m_settings;
    QPointer<AppTexts> m_texts;
    std::shared_ptr<TextScaleSource> m_textScale;
    ScrollController *m_primaryScrollController;
    double m_windowWidth = 0;
};

}  // namespace dorvo::shell
