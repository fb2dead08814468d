// What the typeset formulas look like: each case draws a formula and checks by its pixels that
// the ink is where the construct puts it. QtSvg dropped stretched parts and labelled equations
// before the SVG was rewritten for it, so most of these look for the parts that went missing.

#include "tex_math_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dorvo::texmath {
namespace {

using test::Ink;
using test::renderNow;

constexpr qreal pxPerEm = 40;

class TexMathDrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Not about the time limit: a loaded machine must not turn a formula into a time-out.
        TexMathRenderer::Options options;
        options.formulaTimeout = std::chrono::minutes(2);
        s_renderer = new TexMathRenderer(options);
    }
    static void TearDownTestSuite()
    {
        delete s_renderer;
        s_renderer = nullptr;
    }

    static TexMathResult typeset(const QString &tex, bool display)
    {
        const auto result = renderNow(*s_renderer, tex, display);
        EXPECT_TRUE(result.has_value()) << tex.toStdString();
        if (!result)
            return {};
        EXPECT_TRUE(result->ok()) << tex.toStdString() << ": " << result->error.toStdString();
        return *result;
    }

    static Ink draw(const QString &tex, bool display, const QColor &color = Qt::black)
    {
        const TexMathResult result = typeset(tex, display);
        const QImage image = texMathImage(result, pxPerEm, color);
        EXPECT_FALSE(image.isNull()) << tex.toStdString();
        return Ink(image);
    }

    static TexMathRenderer *s_renderer;
};

TexMathRenderer *TexMathDrawingTest::s_renderer = nullptr;

// The bar of a radical reaches over the whole radicand, also for radicals built from pieces.
TEST_F(TexMathDrawingTest, RadicalBarSpansTheRadicand)
{
    for (const auto &[tex, display] : {std::pair{QStringLiteral("\\sqrt{x^2+1}"), false},
                                       std::pair{QStringLiteral("\\sqrt{\\frac{a+b}{c+d}}"), true},
                                       std::pair{QStringLiteral("\\sqrt{\\frac{\\frac{a}{b}}{\\frac{c}{d}}+"
                                                                "\\frac{\\frac{e}{f}}{\\frac{g}{h}}}"),
                                                 true},
                                       // Tall enough for a radical built from pieces.
                                       std::pair{QStringLiteral("\\sqrt{\\begin{matrix}a\\\\b\\\\c\\\\d\\\\e"
                                                                "\\end{matrix}}"),
                                                 true}}) {
        SCOPED_TRACE(tex.toStdString());
        const Ink ink = draw(tex, display);
        const QRect all = ink.bounds();
        ASSERT_FALSE(all.isEmpty());
        // The bar is the top of the ink; the radical sign takes the first part of the width.
        const int bar = ink.longestRow(all.top(), all.top() + int(0.15 * pxPerEm));
        EXPECT_GT(bar, 0.6 * all.width());
        // The sign reaches from the bar down to the radicand's bottom without a gap.
        const QRect sign = ink.box(QRect(all.left(), 0, int(0.8 * pxPerEm), ink.height()));
        EXPECT_GT(sign.height(), 0.75 * all.height());
        EXPECT_EQ(ink.blankRows(sign.left(), sign.right(), sign.top(), sign.bottom()), 0);
    }
}

// Stretched parentheses and brackets are whole: their ink runs from top to bottom without a
// gap where the extender belongs.
TEST_F(TexMathDrawingTest, StretchyDelimitersAreTallAndUnbroken)
{
    for (const QString &tex : {QStringLiteral("\\left( \\frac{a}{b} \\right)"),
                              QStringLiteral("\\left( \\begin{matrix}a\\\\b\\\\c\\\\d\\\\e\\end{matrix} \\right)"),
                              QStringLiteral("\\left[ \\begin{matrix}a\\\\b\\\\c\\\\d\\\\e\\end{matrix} \\right]"),
                              QStringLiteral("\\left\\{ \\begin{matrix}a\\\\b\\\\c\\\\d\\\\e\\end{matrix} \\right.")}) {
        SCOPED_TRACE(tex.toStdString());
        const Ink ink = draw(tex, true);
        const QRect all = ink.bounds();
        ASSERT_FALSE(all.isEmpty());
        const QRect left = ink.box(QRect(all.left(), 0, int(0.5 * pxPerEm), ink.height()));
        EXPECT_GT(left.height(), 0.9 * all.height());
        // Every row of the delimiter has ink: no gap where a stretched part went missing.
        EXPECT_EQ(ink.blankRows(left.left(), left.right(), left.top(), left.bottom()), 0);
    }
}

// A 2 by 2 matrix: four entries in the corners of the inside and tall parentheses on both sides.
TEST_F(TexMathDrawingTest, MatrixHasFourEntriesInsideTallParentheses)
{
    const Ink ink = draw(QStringLiteral("\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}"), true);
    const QRect all = ink.bounds();
    ASSERT_FALSE(all.isEmpty());
    const int sideWidth = int(0.35 * pxPerEm);
    const QRect left = ink.box(QRect(all.left(), 0, sideWidth, ink.height()));
    const QRect right = ink.box(QRect(all.right() - sideWidth + 1, 0, sideWidth, ink.height()));
    EXPECT_GT(left.height(), 0.85 * all.height());
    EXPECT_GT(right.height(), 0.85 * all.height());
    EXPECT_EQ(ink.blankRows(left.left(), left.right(), left.top(), left.bottom()), 0);
    EXPECT_EQ(ink.blankRows(right.left(), right.right(), right.top(), right.bottom()), 0);
    const QRect inside(left.right() + 2, all.top(), right.left() - left.right() - 3, all.height());
    const QPoint centre = inside.center();
    for (const QRect &quadrant : {QRect(inside.topLeft(), centre),
                                  QRect(QPoint(centre.x(), inside.top()), QPoint(inside.right(), centre.y())),
                                  QRect(QPoint(inside.left(), centre.y()), QPoint(centre.x(), inside.bottom())),
                                  QRect(centre, inside.bottomRight())}) {
        EXPECT_FALSE(ink.box(quadrant).isEmpty()) << quadrant.x() << "," << quadrant.y();
    }
    // Entries are apart: a blank column between the two columns of the matrix.
    EXPECT_GT(ink.blankColumns(inside.left() + 2, inside.right() - 2), 2);
}

// A brace over a long expression and a long arrow are drawn over their whole width.
TEST_F(TexMathDrawingTest, BracesAndArrowsSpanTheirWidth)
{
    {
        const Ink ink = draw(QStringLiteral("\\overbrace{a+b+c+d+e}^{n}"), true);
        const QRect all = ink.bounds();
        // The brace lies above the sum: in its band, one stroke across nearly the full width.
        const QRect sum = ink.box(QRect(0, int(ink.height() - 0.6 * pxPerEm), ink.width(), int(0.6 * pxPerEm)));
        const int band = ink.longestRow(sum.top() - int(0.8 * pxPerEm), sum.top() - 2);
        EXPECT_GT(band, 0.4 * sum.width());
        EXPECT_EQ(ink.blankColumns(sum.left() + 2, sum.right() - 2), 0) << "the brace has a gap";
        EXPECT_GE(all.width(), sum.width());
    }
    {
        const Ink ink = draw(QStringLiteral("\\underbrace{a+b+c+d+e}_{n}"), true);
        EXPECT_EQ(ink.blankColumns(ink.bounds().left() + 2, ink.bounds().right() - 2), 0);
    }
    for (const QString &tex : {QStringLiteral("\\xrightarrow{\\text{long label}}"),
                              QStringLiteral("\\xleftarrow[below]{\\text{long label}}"),
                              QStringLiteral("\\overrightarrow{ABCDEF}")}) {
        SCOPED_TRACE(tex.toStdString());
        const Ink ink = draw(tex, false);
        const QRect all = ink.bounds();
        // The shaft is one unbroken line over (nearly) the whole width.
        EXPECT_GT(ink.longestRow(0, ink.height() - 1), 0.9 * all.width());
    }
}

// A labelled equation is not blank: the equation, then the label at the right end.
TEST_F(TexMathDrawingTest, TaggedEquationHasItsLabelOnTheRight)
{
    for (const QString &tex : {QStringLiteral("x \\tag{1}"), QStringLiteral("E = mc^2 \\tag{1.2}"),
                              QStringLiteral("\\begin{aligned}a&=b\\\\c&=d\\end{aligned}\\tag{3}"),
                              QStringLiteral("\\begin{multline} a+b \\\\ +c \\tag{4}\\end{multline}")}) {
        SCOPED_TRACE(tex.toStdString());
        const TexMathResult result = typeset(tex, true);
        EXPECT_GT(result.widthEm, 2.0);
        EXPECT_LT(result.widthEm, 12.0) << "as wide as the equation and its label, not as a page";
        EXPECT_GT(result.heightEm, 0.5);
        const Ink ink(texMathImage(result, pxPerEm, Qt::black));
        const QRect all = ink.bounds();
        ASSERT_FALSE(all.isEmpty()) << "blank";
        // The label's closing parenthesis ends at the right edge of the picture.
        EXPECT_GE(all.right(), ink.width() - 0.2 * pxPerEm);
        // The label and the equation are apart, with at least half an em between them.
        const QRect label = ink.box(QRect(int(ink.width() - 1.6 * pxPerEm), 0, int(1.6 * pxPerEm), ink.height()));
        EXPECT_GT(label.height(), 0.5 * pxPerEm);
        EXPECT_GT(ink.blankColumns(int(ink.width() * 0.3), label.left() - 1), 0.5 * pxPerEm);
        // The equation itself is there, left of the label.
        EXPECT_FALSE(ink.box(QRect(0, 0, label.left() - int(0.5 * pxPerEm), ink.height())).isEmpty());
    }
}

// Drawn into a wider box, a labelled equation keeps its label at the box's right edge and its
// equation in the middle; without a label, or in a box too narrow, the picture stays as it is.
TEST_F(TexMathDrawingTest, LabelledEquationFillsTheBoxItIsDrawnIn)
{
    for (const QString &tex : {QStringLiteral("E = mc^2 \\tag{1.2}"),
                              QStringLiteral("\\begin{aligned}a&=b\\\\c&=d\\end{aligned}\\tag{3}")}) {
        SCOPED_TRACE(tex.toStdString());
        const TexMathResult result = typeset(tex, true);
        ASSERT_TRUE(texMathHasLabel(result));
        const Ink natural(texMathImage(result, pxPerEm, Qt::black));
        const QRect naturalLabel = natural.box(QRect(int(natural.width() - 1.6 * pxPerEm), 0, int(1.6 * pxPerEm), natural.height()));
        const QRect naturalEquation = natural.box(QRect(0, 0, naturalLabel.left() - int(0.5 * pxPerEm), natural.height()));

        const qreal box = natural.width() + 10 * pxPerEm;
        const Ink wide(texMathImage(result, pxPerEm, Qt::black, 1.0, box));
        ASSERT_EQ(wide.width(), qCeil(box));
        ASSERT_EQ(wide.height(), natural.height()) << "the baseline stays where it was";
        const QRect label = wide.box(QRect(int(box - 1.6 * pxPerEm), 0, int(1.6 * pxPerEm), wide.height()));
        EXPECT_GE(label.right(), wide.width() - 0.2 * pxPerEm);
        // Whole, not cut (a pixel either way from where the ink falls between pixels).
        EXPECT_NEAR(label.width(), naturalLabel.width(), 1);
        EXPECT_NEAR(label.height(), naturalLabel.height(), 1);
        const QRect equation = wide.box(QRect(0, 0, label.left() - int(0.5 * pxPerEm), wide.height()));
        EXPECT_NEAR(equation.width(), naturalEquation.width(), 1);
        EXPECT_NEAR(equation.height(), naturalEquation.height(), 1);
        EXPECT_NEAR(equation.center().x(), box / 2, 0.1 * pxPerEm + std::abs(naturalEquation.center().x() - natural.width() / 2.0));
        EXPECT_GT(wide.blankColumns(equation.right() + 1, label.left() - 1), 5 * pxPerEm);
    }
    const TexMathResult tagged = typeset(QStringLiteral("x \\tag{1}"), true);
    const QImage narrow = texMathImage(tagged, pxPerEm, Qt::black, 1.0, 10);
    EXPECT_EQ(narrow.width(), texMathImage(tagged, pxPerEm, Qt::black).width());
    const TexMathResult plain = typeset(QStringLiteral("E = mc^2"), true);
    EXPECT_FALSE(texMathHasLabel(plain));
    EXPECT_FALSE(texMathHasLabel(typeset(QStringLiteral("\\begin{aligned}a&=b\\end{aligned}"), true)));
    EXPECT_EQ(texMathImage(plain, pxPerEm, Qt::black, 1.0, 2000).width(), texMathImage(plain, pxPerEm, Qt::black).width());
}

// Letters that MathJax's fonts lack (umlauts, in German answers) come from a system font.
TEST_F(TexMathDrawingTest, TextOutsideTheMathFontsIsDrawn)
{
    const TexMathResult result = typeset(QStringLiteral("\\text{Größe}"), false);
    EXPECT_GT(result.widthEm, 1.5);
    const Ink ink(texMathImage(result, pxPerEm, Qt::black));
    const QRect all = ink.bounds();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_GT(all.width(), 0.8 * ink.width());
    // The umlaut's dots stand above the x-height, over the second letter.
    const int xHeightTop = int((result.ascentEm - 0.44) * pxPerEm);
    EXPECT_FALSE(ink.box(QRect(int(0.25 * ink.width()), 0, int(0.25 * ink.width()), xHeightTop)).isEmpty());
}

// Table rules and frames, drawn by MathJax's style sheet in a browser, are drawn here too.
TEST_F(TexMathDrawingTest, TableRulesAreDrawn)
{
    const Ink ink =
        draw(QStringLiteral("\\begin{array}{|c|c|}\\hline a & b\\\\ \\hline c & d\\\\ \\hline\\end{array}"), true);
    const QRect all = ink.bounds();
    EXPECT_GT(ink.longestRow(all.top(), all.top() + 3), 0.9 * all.width());
    EXPECT_GT(ink.longestColumn(all.left(), all.left() + 3), 0.9 * all.height());
    // The middle rule too.
    EXPECT_GT(ink.longestRow(all.center().y() - 0.2 * pxPerEm, all.center().y() + 0.2 * pxPerEm), 0.9 * all.width());
}

// The ink takes the colour asked for; colours set by the TeX stay.
TEST_F(TexMathDrawingTest, ColourIsReplaced)
{
    const TexMathResult result = typeset(QStringLiteral("x + \\color{blue}{y}"), false);
    EXPECT_TRUE(result.svg.contains("currentColor"));
    EXPECT_FALSE(result.svgWithColor(QColor(200, 30, 40)).contains("currentColor"));
    const QImage image = texMathImage(result, pxPerEm, QColor(200, 30, 40)).convertToFormat(QImage::Format_ARGB32);
    int red = 0;
    int blue = 0;
    int other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 250)
                continue;
            if (qRed(pixel) > 180 && qGreen(pixel) < 60 && qBlue(pixel) < 70)
                ++red;
            else if (qBlue(pixel) > 200 && qRed(pixel) < 60)
                ++blue;
            else
                ++other;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 20);
    EXPECT_EQ(other, 0);

    // A translucent colour fades the whole formula.
    const QImage faded = texMathImage(result, pxPerEm, QColor(0, 0, 0, 128)).convertToFormat(QImage::Format_ARGB32);
    int maxAlpha = 0;
    for (int y = 0; y < faded.height(); ++y)
        for (int x = 0; x < faded.width(); ++x)
            maxAlpha = std::max(maxAlpha, qAlpha(faded.pixel(x, y)));
    EXPECT_GT(maxAlpha, 100);
    EXPECT_LT(maxAlpha, 150);
}

// Sizes in em and the baseline agree with the type: an inline x is one ex high and sits on the
// baseline; a display fraction is taller than an inline one.
TEST_F(TexMathDrawingTest, SizeAndBaselineArePlausible)
{
    const TexMathResult x = typeset(QStringLiteral("x"), false);
    EXPECT_NEAR(x.widthEm, 0.57, 0.1);
    EXPECT_NEAR(x.ascentEm, 0.44, 0.06);  // the x-height of the TeX fonts
    EXPECT_NEAR(x.heightEm, 0.45, 0.08);
    EXPECT_GE(x.descentEm(), 0);
    const Ink ink(texMathImage(x, pxPerEm, Qt::black));
    EXPECT_EQ(ink.width(), std::ceil(x.widthEm * pxPerEm));
    EXPECT_EQ(ink.height(), std::ceil(x.heightEm * pxPerEm));
    EXPECT_NEAR(ink.bounds().bottom() + 1, x.ascentEm * pxPerEm, 2.0);  // the x stands on the baseline

    const TexMathResult g = typeset(QStringLiteral("g"), false);
    EXPECT_GT(g.descentEm(), 0.15);  // a descender goes below the baseline

    const TexMathResult inlineFraction = typeset(QStringLiteral("\\frac{a}{b}"), false);
    const TexMathResult displayFraction = typeset(QStringLiteral("\\frac{a}{b}"), true);
    EXPECT_GT(displayFraction.heightEm, inlineFraction.heightEm * 1.2);
    EXPECT_TRUE(displayFraction.display);
    EXPECT_FALSE(inlineFraction.display);
    // Fractions centre on the maths axis, a quarter em above the baseline.
    EXPECT_NEAR(displayFraction.ascentEm - displayFraction.descentEm(), 0.5, 0.2);

    // At twice the size, twice the pixels.
    EXPECT_NEAR(texMathImage(displayFraction, 2 * pxPerEm, Qt::black).width(),
                2 * texMathImage(displayFraction, pxPerEm, Qt::black).width(), 1);
    // Device pixels for a high-density screen, the same size in device independent pixels.
    const QImage dense = texMathImage(displayFraction, pxPerEm, Qt::black, 2.0);
    EXPECT_EQ(dense.devicePixelRatio(), 2.0);
    EXPECT_NEAR(dense.width() / 2.0, displayFraction.widthEm * pxPerEm, 1);
}

}  // namespace
}  // namespace dorvo::texmath
