/*
 * Holds the colour and text values of the light and dark looks and blends between two sets of
 * them. The blends all come down to mix, for colours by way of lerpColor. Two slot lists written
 * as macros drive the member-by-member work, so blending, comparing and scaling go through the
 * same slots. badgeFor stands apart: it picks a short label and a colour from a file name's
 * extension.
 */
#include "theme_tokens.h"

#include <QHash>

namespace dorvo::ui_kit {

namespace {

// fromRgba takes the top byte as alpha, while fromRgb ignores it and gives an opaque colour. A
// six-digit value passed to argb would therefore be fully transparent; 0xBF as the top byte is 191
// of 255, about 75% opaque.
QColor argb(quint32 value) { return QColor::fromRgba(value); }
QColor rgb(quint32 value) { return QColor::fromRgb(value); }

// t is not clamped: from 10 to 20, t = 0.5 gives 15 and t = 1.5 gives 25. Callers that blend
// colours should keep t within 0 to 1.
double mix(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// Alpha is blended like the other channels: halfway between the light and dark unselectedControl,
// alpha lies between 0x8A (138) and 0xB3 (179), at about 158.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(mix(a.redF(), b.redF(), t)), float(mix(a.greenF(), b.greenF(), t)),
                            float(mix(a.blueF(), b.blueF(), t)), float(mix(a.alphaF(), b.alphaF(), t)));
}

AppColors AppColors::light()
{
    AppColors c;
    c.primary = rgb(0x6486F7);
    c.textPrimary = rgb(0x212324);
    c.background = rgb(0xFFFFFF);
    c.textSecondary = rgb(0x95918C);
    c.iconMuted = rgb(0xBFBCB9);
    c.textDisabled = rgb(0xBBB5AE);
    c.surface = rgb(0xFFFFFF);
    c.inverseSurface = rgb(0x212324);
    c.borderStrong = rgb(0xD6C8BD);
    c.surfaceMuted = rgb(0xF4EFEB);
    c.surfaceSubtle = rgb(0xF9F6F4);
    c.surfaceWarm = rgb(0xECE0D6);
    c.disabledBackground = rgb(0xDFDCD9);
    c.inputFill = rgb(0xF1EEEB);
    c.primaryTint = rgb(0xEFF3FE);
    c.outline = rgb(0xF4F4F4);
    c.textPrimaryTranslucent = argb(0xBF212324);
    c.statusSuccess = rgb(0x80DB6B);
    c.statusWarning = rgb(0xFF9147);
    c.statusError = rgb(0xFE745D);
    c.accentPurple = rgb(0x9747FF);
    c.accentYellow = rgb(0xFFDA47);
    c.accentTeal = rgb(0x5BC0D0);
    c.danger = rgb(0xFE745D);
    c.successLight = rgb(0xC3E8B1);
    c.shadow = argb(0x33808080);
    c.unselectedControl = argb(0x8A000000);
    return c;
}

// Starts from the light set, so slots not assigned here, such as primary, textSecondary and
// danger, are the same in both looks. A new slot set only in light() carries over as well.
AppColors AppColors::dark()
{
    AppColors c = light();
    c.textPrimary = rgb(0xFFFFFF);
    c.background = rgb(0x212324);
    c.iconMuted = rgb(0x95918C);
    c.textDisabled = rgb(0x82807C);
    c.surface = rgb(0x191919);
    c.inverseSurface = rgb(0xFFFFFF);
    c.borderStrong = rgb(0x383838);
    c.surfaceMuted = rgb(0x2F2F2F);
    c.surfaceSubtle = rgb(0x252525);
    c.surfaceWarm = rgb(0x383838);
    c.disabledBackground = rgb(0x454444);
    c.inputFill = rgb(0x383838);
    c.primaryTint = rgb(0x1E2843);
    c.outline = rgb(0x383838);
    c.textPrimaryTranslucent = argb(0xBFFFFFFF);
    c.shadow = argb(0x33121212);
    c.unselectedControl = argb(0xB3FFFFFF);
    return c;
}

// Each colour slot has to be listed here. One left out would keep its default value in the result
// of lerp, and operator== would not notice a difference in it.
#define DORVO_COLOR_SLOTS(X)                                                                       \
    X(primary) X(textPrimary) X(background) X(textSecondary) X(iconMuted) X(textDisabled)          \
    X(surface) X(inverseSurface) X(borderStrong) X(surfaceMuted) X(surfaceSubtle) X(surfaceWarm)   \
    X(disabledBackground) X(inputFill) X(primaryTint) X(outline) X(textPrimaryTranslucent)          \
    X(statusSuccess) X(statusWarning) X(statusError) X(accentPurple) X(accentYellow) X(accentTeal)  \
    X(danger) X(successLight) X(shadow) X(unselectedControl)

AppColors AppColors::lerp(const AppColors &other, double t) const
{
    AppColors out;
#define X(slot) out.slot = lerpColor(slot, other.slot, t);
    DORVO_COLOR_SLOTS(X)
#undef X
    return out;
}

bool AppColors::operator==(const AppColors &other) const
{
    bool same = true;
// rgba() rounds to 8 bits per channel, so tiny differences left by blending do not make two sets
// unequal.
#define X(slot) same = same && slot.rgba() == other.slot.rgba();
    DORVO_COLOR_SLOTS(X)
#undef X
    return same;
}

QFont AppTextStyle::font() const
{
    QFont f(QString::fromLatin1(kFontFamily));
    // QFont takes whole pixels, so 13.5 becomes 14. It has no line height, so lineHeight has to be
    // applied by whoever lays out the text.
    f.setPixelSize(qRound(size));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// From weight 400 to 500, t = 0.4 gives 440 and so 400, while t = 0.5 gives 450 and so 500. Size
// and line height move smoothly.
AppTextStyle AppTextStyle::lerp(const AppTextStyle &other, double t) const
{
    // Weights are discrete in the font; round to the nearest hundred like the toolkit does.
    const int w = int(std::lround(mix(weight, other.weight, t) / 100.0)) * 100;
    return {mix(size, other.size, t), w, mix(lineHeight, other.lineHeight, t)};
}

// The same kind of list for text styles: a slot missing here would be left at its default by lerp
// and unscaled by scaled().
#define DORVO_TEXT_SLOTS(X)                                                                        \
    X(heading18) X(heading16) X(heading14) X(heading14Alt) X(label12) X(body14) X(body14Medium)    \
    X(body14Strong) X(caption12) X(caption12Medium) X(caption12Strong) X(micro10) X(micro10Medium) \
    X(micro10Strong) X(relaxed14) X(relaxed14Strong)

AppTextStyles AppTextStyles::lerp(const AppTextStyles &other, double t) const
{
    AppTextStyles out;
#define X(slot) out.slot = slot.lerp(other.slot, t);
    DORVO_TEXT_SLOTS(X)
#undef X
    return out;
}

// Weights stay as they are; a size of 14 with factor 1.5 becomes 21. The factor applies to the
// current values, so scaling an already scaled set multiplies the factors.
AppTextStyles AppTextStyles::scaled(double factor) const
{
    AppTextStyles out = *this;
#define X(slot)                          \
    out.slot.size = slot.size * factor;  \
    out.slot.lineHeight = slot.lineHeight * factor;
    DORVO_TEXT_SLOTS(X)
#undef X
    return out;
}

FileTypeBadge FileTypeColors::badgeFor(const QString &fileName) const
{
    // Only the text after the last dot counts, in lower case: "a.tar.PDF" gives "pdf". With no
    // dot, or a dot at the end, the extension is empty and the result is the FILE badge.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    // The numbers only tie extensions to the cases below. 9 is the fallback for unknown
    // extensions, so a new kind needs a number of its own and a matching case.
    static const QHash<QString, int> kinds = {
        {"pdf", 0},  {"doc", 1},  {"docx", 1}, {"txt", 2},  {"md", 3},   {"flac", 4}, {"m4a", 4},
        {"mp3", 4},  {"aac", 4},  {"wav", 4},  {"ogg", 4},  {"webm", 5}, {"mp4", 5},  {"avi", 5},
        {"mpg", 5},  {"mpeg", 5}, {"mov", 5},  {"jpg", 6},  {"jpeg", 6}, {"png", 6},  {"gif", 6},
        {"xlsx", 7}, {"xls", 7},  {"ppt", 8},  {"pptx", 8}};
    switch (kinds.value(ext, 9)) {
    case 0: return {QStringLiteral("PDF"), pdf};
    case 1: return {QStringLiteral("DOC"), doc};
    case 2: return {QStringLiteral("TXT"), txt};
    case 3: return {QStringLiteral("MD"), md};
    case 4: return {QStringLiteral("AUD"), audio};
    case 5: return {QStringLiteral("VID"), video};
    case 6: return {QStringLiteral("IMG"), image};
    case 7: return {QStringLiteral("XLS"), xls};
    case 8: return {QStringLiteral("PPT"), ppt};
    default: return {QStringLiteral("FILE"), other};
    }
}

FileTypeColors FileTypeColors::lerp(const FileTypeColors &o, double t) const
{
    // The values are matched to members by position and all are colours, so a swapped pair would
    // still compile. The order must follow the declaration.
    return {lerpColor(pdf, o.pdf, t),     lerpColor(doc, o.doc, t),     lerpColor(txt, o.txt, t),
            lerpColor(md, o.md, t),       lerpColor(audio, o.audio, t), lerpColor(video, o.video, t),
            lerpColor(image, o.image, t), lerpColor(xls, o.xls, t),     lerpColor(ppt, o.ppt, t),
            lerpColor(other, o.other, t)};
}

ModalSheetTheme ModalSheetTheme::lerp(const ModalSheetTheme &other, double t) const
{
    return {lerpColor(background, other.background, t)};
}

// Two different kinds of extension cannot be blended: from is returned unchanged, even at t = 1.
ThemeExtension lerpExtension(const ThemeExtension &from, const ThemeExtension &to, double t)
{
    if (from.index() != to.index())
        return from;
    return std::visit(
        [&to, t](const auto &a) -> ThemeExtension {
            using T = std::decay_t<decltype(a)>;
            // The index check above ensures that to holds a T as well; otherwise std::get would
            // throw.
            return a.lerp(std::get<T>(to), t);
        },
        from);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_theme_tokens.cpp"
