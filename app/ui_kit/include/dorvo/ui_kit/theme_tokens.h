#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <variant>

namespace dorvo::ui_kit {

/// Interpolates two colours per channel (alpha included).
QColor lerpColor(const QColor &a, const QColor &b, double t);

/// The 26 colour slots of a theme, in slot order.
struct AppColors {
    Q_GADGET
    QML_VALUE_TYPE(appColors)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary)
    Q_PROPERTY(QColor iconMuted MEMBER iconMuted)
    Q_PROPERTY(QColor textDisabled MEMBER textDisabled)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor borderStrong MEMBER borderStrong)
    Q_PROPERTY(QColor surfaceMuted MEMBER surfaceMuted)
    Q_PROPERTY(QColor surfaceSubtle MEMBER surfaceSubtle)
    Q_PROPERTY(QColor surfaceWarm MEMBER surfaceWarm)
    Q_PROPERTY(QColor disabledBackground MEMBER disabledBackground)
    Q_PROPERTY(QColor inputFill MEMBER inputFill)
    Q_PROPERTY(QColor primaryTint MEMBER primaryTint)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor textPrimaryTranslucent MEMBER textPrimaryTranslucent)
    Q_PROPERTY(QColor statusSuccess MEMBER statusSuccess)
    Q_PROPERTY(QColor statusWarning MEMBER statusWarning)
    Q_PROPERTY(QColor statusError MEMBER statusError)
    Q_PROPERTY(QColor accentPurple MEMBER accentPurple)
    Q_PROPERTY(QColor accentYellow MEMBER accentYellow)
    Q_PROPERTY(QColor accentTeal MEMBER accentTeal)
    Q_PROPERTY(QColor danger MEMBER danger)
    Q_PROPERTY(QColor successLight MEMBER successLight)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    /// Colour of unselected controls (the unchecked round checkbox); not one of the 26 slots.
    Q_PROPERTY(QColor unselectedControl MEMBER unselectedControl)

public:
    QColor primary, textPrimary, background, textSecondary, iconMuted, textDisabled, surface,
        inverseSurface, borderStrong, surfaceMuted, surfaceSubtle, surfaceWarm, disabledBackground,
        inputFill, primaryTint, outline, textPrimaryTranslucent, statusSuccess, statusWarning,
        statusError, accentPurple, accentYellow, accentTeal, danger, successLight, shadow;
    QColor unselectedControl;

    /// The light theme's colours.
    static AppColors light();
    /// The dark theme's colours.
    static AppColors dark();
    /// Every slot interpolated from this set (t = 0) to `other` (t = 1).
    AppColors lerp(const AppColors &other, double t) const;
    /// Slot-by-slot equality.
    bool operator==(const AppColors &other) const;
};

/// One text style: size, weight and the fixed line height (in px and as a ratio of the size).
struct AppTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(appTextStyle)
    /// Font size in px.
    Q_PROPERTY(double size MEMBER size)
    /// Font weight (400, 500, 600).
    Q_PROPERTY(int weight MEMBER weight)
    /// Line height in px.
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    /// Line height divided by size.
    Q_PROPERTY(double lineHeightRatio READ lineHeightRatio)
    /// A QFont in the theme's family with this size and weight.
    Q_PROPERTY(QFont font READ font)

public:
    double size = 14;
    int weight = 400;
    double lineHeight = 17;

    /// Line height divided by size.
    double lineHeightRatio() const { return lineHeight / size; }
    /// A QFont in "Inter" with this size and weight (pixel size).
    QFont font() const;
    /// Every property interpolated towards `other`.
    AppTextStyle lerp(const AppTextStyle &other, double t) const;
    /// Equality of all properties.
    bool operator==(const AppTextStyle &other) const = default;
};

/// The 16 text styles, the same in both themes.
struct AppTextStyles {
    Q_GADGET
    QML_VALUE_TYPE(appTextStyles)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle heading18 MEMBER heading18)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle heading16 MEMBER heading16)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle heading14 MEMBER heading14)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle heading14Alt MEMBER heading14Alt)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle label12 MEMBER label12)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle body14 MEMBER body14)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle body14Medium MEMBER body14Medium)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle body14Strong MEMBER body14Strong)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle caption12 MEMBER caption12)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle caption12Medium MEMBER caption12Medium)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle caption12Strong MEMBER caption12Strong)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle micro10 MEMBER micro10)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle micro10Medium MEMBER micro10Medium)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle micro10Strong MEMBER micro10Strong)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle relaxed14 MEMBER relaxed14)
    Q_PROPERTY(dorvo::ui_kit::AppTextStyle relaxed14Strong MEMBER relaxed14Strong)

public:
    AppTextStyle heading18{18, 600, 22}, heading16{16, 600, 19}, heading14{14, 600, 17},
        heading14Alt{14, 600, 17}, label12{12, 600, 15}, body14{14, 400, 17},
        body14Medium{14, 500, 17}, body14Strong{14, 600, 17}, caption12{12, 400, 15},
        caption12Medium{12, 500, 15}, caption12Strong{12, 600, 15}, micro10{10, 400, 12},
        micro10Medium{10, 500, 12}, micro10Strong{10, 600, 12}, relaxed14{14, 400, 28},
        relaxed14Strong{14, 600, 28};

    /// Every style interpolated towards `other`.
    AppTextStyles lerp(const AppTextStyles &other, double t) const;
    /// Every style with its size and line height multiplied by `factor` (the text scale).
    AppTextStyles scaled(double factor) const;
    /// Equality of all styles.
    bool operator==(const AppTextStyles &other) const = default;
};

/// A file-type badge: its label and colour.
struct FileTypeBadge {
    Q_GADGET
    QML_VALUE_TYPE(fileTypeBadge)
    /// Short label ("PDF", "DOC", …, "FILE").
    Q_PROPERTY(QString label MEMBER label)
    /// Badge colour.
    Q_PROPERTY(QColor color MEMBER color)

public:
    QString label;
    QColor color;
    bool operator==(const FileTypeBadge &other) const = default;
};

/// The ten badge colours of file types, the same in both themes.
struct FileTypeColors {
    QColor pdf{0xFE745D}, doc{0x2B579A}, txt{0x95A5A6}, md{0x34495E}, audio{0x1ABC9C},
        video{0x9B59B6}, image{0xE67E22}, xls{0x27AE60}, ppt{0xD35400}, other{0x7F8C8D};

    /// The badge for a file name, looked up by the lower-cased text after its last ".".
    FileTypeBadge badgeFor(const QString &fileName) const;
    /// Every colour interpolated towards `other`.
    FileTypeColors lerp(const FileTypeColors &other, double t) const;
    /// Equality of all colours.
    bool operator==(const FileTypeColors &other) const = default;
};

/// The modal-type rule's extension: the sheets' background.
struct ModalSheetTheme {
    QColor background;
    /// The background interpolated towards `other`.
    ModalSheetTheme lerp(const ModalSheetTheme &other, double t) const;
    bool operator==(const ModalSheetTheme &other) const = default;
};

/// One theme extension of any kind.
using ThemeExtension = std::variant<AppColors, AppTextStyles, FileTypeColors, ModalSheetTheme>;

/// Interpolates two extensions of the same kind; with another kind returns `from` unchanged.
ThemeExtension lerpExtension(const ThemeExtension &from, const ThemeExtension &to, double t);

/// The font family of the whole client.
inline constexpr const char *kFontFamily = "Inter";

}  // namespace dorvo::ui_kit

Q_DECLARE_METATYPE(dorvo::ui_kit::AppColors)
Q_DECLARE_METATYPE(dorvo::ui_kit::AppTextStyle)
Q_DECLARE_METATYPE(dorvo::ui_kit::AppTextStyles)
Q_DECLARE_METATYPE(dorvo::ui_kit::FileTypeBadge)
