#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/breakpoints.h>
#include <dorvo/ui_kit/theme.h>
#include <dorvo/ui_kit/theme_tokens.h>

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace dorvo::ui_kit;

namespace {

class FakeScheme : public ColorSchemeSource {
public:
    bool dark = false;
    bool prefersDark() const override { return dark; }
    void set(bool value)
    {
        dark = value;
        emit changed();
    }
};

}  // namespace

TEST(ThemeTokens, DarkThemeToastIsWhiteWithDarkText)
{
    const AppColors dark = AppColors::dark();
    EXPECT_EQ(dark.inverseSurface, QColor(0xFFFFFF));
    EXPECT_EQ(dark.textPrimary, QColor(0xFFFFFF));
    EXPECT_EQ(dark.background, QColor(0x212324));
    EXPECT_EQ(AppColors::light().inverseSurface, QColor(0x212324));
    // Alpha slots keep their alpha.
    EXPECT_EQ(AppColors::light().textPrimaryTranslucent.rgba(), 0xBF212324u);
    EXPECT_EQ(dark.shadow.rgba(), 0x33121212u);
    // Error state and destructive colour are separate slots with one value.
    EXPECT_EQ(dark.statusError, dark.danger);
}

TEST(ThemeTokens, TextStylesCarryTheirLineHeights)
{
    const AppTextStyles styles;
    EXPECT_NEAR(styles.heading18.lineHeightRatio(), 1.2222, 1e-4);
    EXPECT_EQ(styles.relaxed14Strong.weight, 600);
    EXPECT_DOUBLE_EQ(styles.relaxed14Strong.lineHeightRatio(), 2.0);
    EXPECT_EQ(styles.body14Medium.font().family(), QStringLiteral("Inter"));
    EXPECT_EQ(styles.heading14, styles.heading14Alt);
}

TEST(ThemeTokens, LerpEndsAndOtherKinds)
{
    const AppColors light = AppColors::light();
    const AppColors dark = AppColors::dark();
    EXPECT_EQ(light.lerp(dark, 0), light);
    EXPECT_EQ(light.lerp(dark, 1), dark);
    const AppColors half = light.lerp(dark, 0.5);
    EXPECT_NEAR(half.background.redF(), (1.0 + 0x21 / 255.0) / 2, 0.01);

    const AppTextStyles styles;
    EXPECT_EQ(styles.lerp(styles, 0.3), styles);

    const ThemeExtension colors = light;
    const ThemeExtension files = FileTypeColors{};
    // Another kind of extension leaves the extension as it is.
    EXPECT_EQ(std::get<AppColors>(lerpExtension(colors, files, 0.7)), light);
    EXPECT_EQ(std::get<AppColors>(lerpExtension(colors, ThemeExtension(dark), 1)), dark);
}

TEST(ThemeTokens, FileTypeBadgesByLowerCasedExtension)
{
    const FileTypeColors colors;
    const struct {
        const char *name;
        const char *label;
        quint32 color;
    } cases[] = {
        {"report.pdf", "PDF", 0xFE745D}, {"REPORT.PDF", "PDF", 0xFE745D}, {"a.docx", "DOC", 0x2B579A},
        {"notes.txt", "TXT", 0x95A5A6},  {"x.md", "MD", 0x34495E},       {"song.M4A", "AUD", 0x1ABC9C},
        {"clip.mov", "VID", 0x9B59B6},   {"p.jpeg", "IMG", 0xE67E22},    {"t.xls", "XLS", 0x27AE60},
        {"s.pptx", "PPT", 0xD35400},     {"README", "FILE", 0x7F8C8D},   {"archive.tar.gz", "FILE", 0x7F8C8D},
        {"trailing.", "FILE", 0x7F8C8D}, {"my.pdf.zip", "FILE", 0x7F8C8D},
    };
    for (const auto &c : cases) {
        const FileTypeBadge badge = colors.badgeFor(QString::fromLatin1(c.name));
        EXPECT_EQ(badge.label, QLatin1String(c.label)) << c.name;
        EXPECT_EQ(badge.color, QColor(c.color)) << c.name;
    }
}

TEST(Breakpoints, EdgesOfTheRanges)
{
    EXPECT_TRUE(isMobile(600));
    EXPECT_FALSE(isMobile(600.5));
    EXPECT_TRUE(isWiderThanMobile(600.5));
    EXPECT_FALSE(isWiderThanMobile(600));
    EXPECT_TRUE(isTabletOrSmaller(1000));
    EXPECT_FALSE(isTabletOrSmaller(1001));
    EXPECT_THROW(breakpointEnd(QStringLiteral("WATCH")), std::out_of_range);
}

TEST(Breakpoints, ModalTypeSwitchesAbove600)
{
    const ModalType sheet = modalTypeFor(600);
    EXPECT_TRUE(sheet.bottomSheet);
    EXPECT_EQ(sheet.inMs, 350);
    EXPECT_EQ(sheet.outMs, 250);
    EXPECT_TRUE(sheet.dragToClose);
    const ModalType dialog = modalTypeFor(600.5);
    EXPECT_FALSE(dialog.bottomSheet);
    EXPECT_EQ(dialog.inMs, 300);
    EXPECT_EQ(dialog.outMs, 250);
    EXPECT_DOUBLE_EQ(dialog.dialogWidth, 600);
    EXPECT_FALSE(modalTypeFor(1200).bottomSheet);
}

TEST(Theme, SystemModeFollowsTheDesktopAndAnimates)
{
    auto *scheme = new FakeScheme;
    Theme theme(scheme, nullptr);
    EXPECT_FALSE(theme.dark());
    EXPECT_EQ(theme.colors(), AppColors::light());

    scheme->set(true);
    EXPECT_TRUE(theme.dark());
    // The change animates: the colours reach the dark set only after the 200 ms.
    EXPECT_NE(theme.colors(), AppColors::dark());
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return theme.colors() == AppColors::dark(); },
                                       std::chrono::milliseconds(1000)));

    theme.setMode(QStringLiteral("light"));
    EXPECT_FALSE(theme.dark());
    scheme->set(true);  // the desktop no longer matters
    EXPECT_FALSE(theme.dark());
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return theme.colors() == AppColors::light(); },
                                       std::chrono::milliseconds(1000)));
    theme.setMode(QStringLiteral("bogus"));
    EXPECT_EQ(theme.mode(), QStringLiteral("system"));
    EXPECT_TRUE(theme.dark());
}

TEST(Theme, PortalValues)
{
    EXPECT_EQ(PortalColorSchemeSource::fromPortalValue(1), std::optional<bool>(true));
    EXPECT_EQ(PortalColorSchemeSource::fromPortalValue(2), std::optional<bool>(false));
    EXPECT_EQ(PortalColorSchemeSource::fromPortalValue(0), std::nullopt);
}

// Code blocks get a monospace font that is really installed (Debian fonts-jetbrains-mono), not
// a fallback that happens to be there.
TEST(Theme, CodeFontIsInstalledAndMonospace)
{
    Theme theme(new FakeScheme, nullptr);
    EXPECT_EQ(theme.codeFontFamily(), QStringLiteral("JetBrains Mono"));
    const QFontInfo info(QFont(theme.codeFontFamily()));
    EXPECT_EQ(info.family(), QStringLiteral("JetBrains Mono"));
    EXPECT_TRUE(info.fixedPitch());
}

// The bundled icon fonts hold the icons the sources name, outline or filled, and no others.
// The rail's selected chat icon lies outside the private use area (U+1009F).
TEST(Theme, IconFontsHoldTheNamedIconsOnly)
{
    initUiKit();
    Theme theme(new FakeScheme, nullptr);
    for (const int code : {0xEA7A, 0xEAEC, 0xEA39, 0x1009F, 0xFA87, 0xF69E}) {
        const QFontMetrics metrics{QFont(theme.iconFamily(code))};
        EXPECT_TRUE(metrics.inFontUcs4(uint(code))) << std::hex << code;
    }
    // 0xEA02 is an icon of the font that nothing in the client names.
    EXPECT_FALSE(QFontMetrics(QFont(theme.iconFamily(0xEA02))).inFontUcs4(0xEA02));
}

// Each icon keeps its place in its box: the stop square sits in the middle of its advance, as
// in the font it was cut from (glyph boxes recomputed by the cut shifted icons to the left).
TEST(Theme, IconsKeepTheirPlaceInTheirBox)
{
    initUiKit();
    Theme theme(new FakeScheme, nullptr);
    for (const int code : {0xF695, 0xEA7A}) {
        QFont font(theme.iconFamily(code));
        font.setPixelSize(100);
        const QFontMetricsF metrics(font);
        const QString glyph = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        const QRectF ink = metrics.tightBoundingRect(glyph);
        EXPECT_NEAR(ink.center().x(), metrics.horizontalAdvance(glyph) / 2, 3) << std::hex << code;
    }
}
