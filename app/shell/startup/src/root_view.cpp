/*
 * Gathers what the root of the window needs to draw: theme mode, language, text scale and the
 * named width range. The acquire method drops everything taken from the previous container, reads
 * the settings, texts and scale source from the current one and connects their change signals. The
 * getters answer from whatever was obtained and fall back to fixed defaults when there is no
 * container or a read failed. The window width takes a separate path that needs no container.
 */
#include "dorvo/shell/startup/root_view.h"

#include "dorvo/shell/startup/text_scale.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/breakpoints.h>

#include <QQmlEngine>

namespace dorvo::shell {

RootViewState::RootViewState(QObject *parent)
    : QObject(parent), m_primaryScrollController(new ScrollController(this))
{
}

RootViewState::~RootViewState() = default;

void RootViewState::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void RootViewState::componentComplete()
{
    m_container.complete(this);
}

// Can run repeatedly, since each run starts by undoing the last one. A read that throws ends the
// block early but keeps what was already stored: if only the text scale fails, settings and texts
// stay in use and the scale is 1.0.
void RootViewState::acquire()
{
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    // The source is shared and may outlive this object's pointer to it, so resetting the pointer
    // alone would leave the old connection delivering changes.
    if (m_textScale)
        disconnect(m_textScale.get(), nullptr, this, nullptr);
    m_holds.clear();
    m_settings = nullptr;
    m_texts = nullptr;
    m_textScale.reset();
    if (m_container) {
        try {
            state::Container &container = *m_container;
            // The holds come before the reads because m_settings and m_texts keep what the
            // container hands out across later calls.
            m_holds.push_back(container.hold(appSettingsProvider));
            m_holds.push_back(container.hold(currentTextsProvider));
            m_settings = container.read(appSettingsProvider);
            CurrentTextsNotifier *texts = container.read(currentTextsProvider);
            m_texts = texts->texts();
            // The kit's own texts and the form validation messages of every page follow the
            // language from here on.
            if (QQmlEngine *engine = qmlEngine(this))
                connectTextsToQml(*engine, *texts);
            m_textScale = container.read(textScaleSourceProvider);
        } catch (...) {
            appLogger().error(QStringLiteral("The root view could not read the settings"), LogError(std::current_exception()));
        }
    }
    // Each setting on its own signal: a new language does not re-theme, a new theme mode does
    // not reload texts.
    if (m_settings) {
        connect(m_settings, &AppSettings::themeModeChanged, this, &RootViewState::themeModeChanged);
        connect(m_settings, &AppSettings::localeNameChanged, this, &RootViewState::localeNameChanged);
    }
    if (m_textScale)
        connect(m_textScale.get(), &TextScaleSource::changed, this, &RootViewState::textScaleChanged);
    // Sent even without a container or after a failure, because the getters may have just switched
    // to or from their defaults.
    emit textsChanged();
    emit themeModeChanged();
    emit localeNameChanged();
    emit textScaleChanged();
}

QString RootViewState::title() const
{
    return QStringLiteral("dorvo AI");
}

QStringList RootViewState::supportedLocales() const
{
    return supportedLanguages();
}

QString RootViewState::localeName() const
{
    // Without settings this is "de", the same language CurrentTextsNotifier starts with.
    return m_settings ? m_settings->localeName() : supportedLanguages().first();
}

QString RootViewState::themeMode() const
{
    return AppSettings::themeModeName(m_settings ? m_settings->themeMode() : AppSettings::ThemeMode::System);
}

double RootViewState::systemTextScale() const
{
    return m_textScale ? m_textScale->systemTextScale() : 1.0;
}

double RootViewState::textScale() const
{
    return clampTextScale(systemTextScale());
}

void RootViewState::setWindowWidth(double width)
{
    if (m_windowWidth == width)
        return;
    // Taken before the width changes, so the two names can be compared. Going from 1100 to 1200
    // stays in "DESKTOP" and reports only the width, while 900 to 1100 leaves "TABLET" and reports
    // both.
    const QString before = breakpoint();
    m_windowWidth = width;
    emit windowWidthChanged();
    if (breakpoint() != before)
        emit breakpointChanged();
}

QString RootViewState::breakpoint() const
{
    // Both bounds are inclusive and the first match wins, so exactly 600 is still "MOBILE".
    for (const ui_kit::Breakpoint &range : ui_kit::breakpoints()) {
        if (m_windowWidth >= range.start && m_windowWidth <= range.end)
            return range.name;
    }
    return ui_kit::breakpoints().back().name;
}

}  // namespace dorvo::shell

#include "dorvo/shell/startup/moc_root_view.cpp"
