#pragma once

#include "dorvo/ui_kit/breakpoints.h"
#include "dorvo/ui_kit/color_scheme_source.h"
#include "dorvo/ui_kit/theme_tokens.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace dorvo::ui_kit {

/// The current theme as QML reads it: colours (animated over 200 ms on a change of mode), text
/// styles, file-type badges, icon fonts and the breakpoint queries.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The colour set of the current theme (mid-animation while the theme changes).
    Q_PROPERTY(dorvo::ui_kit::AppColors colors READ colors NOTIFY colorsChanged)
    /// The text styles (the same in both themes), scaled by textScale.
    Q_PROPERTY(dorvo::ui_kit::AppTextStyles text READ text NOTIFY textScaleChanged)
    /// The factor every text style's size and line height is multiplied by (the root view sets
    /// it from the desktop's text scale); 1 by default.
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    /// "light", "dark" or "system" (follows the desktop's preference).
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    /// True while the effective theme is dark.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    /// The font family of every text ("Inter").
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    /// The monospace font family of code ("JetBrains Mono").
    Q_PROPERTY(QString codeFontFamily READ codeFontFamily CONSTANT)
    /// Duration of a theme change in ms.
    Q_PROPERTY(int changeDurationMs READ changeDurationMs CONSTANT)

public:
    /// Creates the theme following the desktop portal's preference in "system" mode.
    explicit Theme(QObject *parent = nullptr);
    /// Creates the theme with its own source of the desktop preference (tests).
    Theme(ColorSchemeSource *source, QObject *parent);

    /// The colour set currently shown.
    AppColors colors() const { return m_colors; }
    /// The text styles at the current text scale.
    AppTextStyles text() const { return m_text; }
    /// The text scale.
    double textScale() const { return m_textScale; }
    /// Sets the text scale; a factor that is not a positive number counts as 1.
    void setTextScale(double factor);
    /// The theme mode.
    QString mode() const { return m_mode; }
    /// Sets the theme mode; unknown values count as "system".
    void setMode(const QString &mode);
    /// Whether the effective theme is dark.
    bool dark() const { return m_dark; }
    /// "Inter".
    QString fontFamily() const { return QString::fromLatin1(kFontFamily); }
    /// "JetBrains Mono" (from the system, Debian fonts-jetbrains-mono, like Inter).
    QString codeFontFamily() const { return QStringLiteral("JetBrains Mono"); }
    /// 200.
    int changeDurationMs() const { return 200; }

    /// Window width at most 600.
    Q_INVOKABLE bool isMobile(double width) const { return ui_kit::isMobile(width); }
    /// Window width at most 1000.
    Q_INVOKABLE bool isTabletOrSmaller(double width) const { return ui_kit::isTabletOrSmaller(width); }
    /// Window width above 600.
    Q_INVOKABLE bool isWiderThanMobile(double width) const { return ui_kit::isWiderThanMobile(width); }
    /// How a modal shows at this window width.
    Q_INVOKABLE dorvo::ui_kit::ModalType modalTypeFor(double width) const { return ui_kit::modalTypeFor(width); }
    /// The file-type badge of a file name.
    Q_INVOKABLE dorvo::ui_kit::FileTypeBadge fileTypeBadge(const QString &fileName) const;
    /// The icon font family that holds the code point (outline first, then the filled set).
    Q_INVOKABLE QString iconFamily(int codePoint) const;
    /// The colour at fraction t between two colours.
    Q_INVOKABLE QColor lerpColor(const QColor &a, const QColor &b, double t) const;
    /// The colour with its alpha replaced by `opacity` (0…1) of the original.
    Q_INVOKABLE QColor withOpacity(const QColor &color, double opacity) const;

signals:
    /// The colours changed (every frame of a theme change).
    void colorsChanged();
    /// The theme mode changed.
    void modeChanged();
    /// The effective brightness changed.
    void darkChanged();
    /// The text scale, and with it every text style, changed.
    void textScaleChanged();

private:
    void updateEffective(bool animate);
    bool wantsDark() const;

    QPointer<ColorSchemeSource> m_source;
    QString m_mode = QStringLiteral("system");
    bool m_dark = false;
    AppColors m_colors = AppColors::light();
    AppColors m_from;
    AppColors m_to;
    QVariantAnimation m_animation;
    double m_textScale = 1.0;
    AppTextStyles m_text;
};

/// Loads the fonts of the client (Inter, and the icon fonts from App's resources) and makes
/// "Inter" the application font. Call once after the QGuiApplication exists.
void initUiKit();

}  // namespace dorvo::ui_kit
