// Draws the sample formulas into one PNG per theme for looking at them, and measures the engine:
//
//   texmath_gallery --out <dir> [--em <px>] [--measure <formulas>] [--script <file>]
//
// writes <dir>/texmath-light.png and <dir>/texmath-dark.png; --measure also prints the loading
// time and memory of the engine and the time and memory per formula (--script <file> measures
// another build of the typesetter script).

#include <dorvo/test/resident_memory.h>
#include <dorvo/texmath/tex_math_image.h>
#include <dorvo/texmath/tex_math_renderer.h>

#include "tex_math_test_support.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using dorvo::texmath::TexMathRenderer;
using dorvo::texmath::TexMathResult;
using dorvo::texmath::texMathImage;
using dorvo::texmath::test::renderNow;

struct Sample {
    QString tex;
    bool display;
};

// The order matters at the end: the last entry is an unclosed fraction, there to give the sheet a
// row without a picture, and measure() leaves it out by taking the index modulo samples.size() -
// 1. A new sample therefore goes above it, or the broken one enters the timings.
const std::vector<Sample> samples = {
    {QStringLiteral("x"), false},
    {QStringLiteral("\\sqrt{x^2+1}"), false},
    {QStringLiteral("\\sqrt{\\frac{\\frac{a}{b}}{\\frac{c}{d}}+\\frac{\\frac{e}{f}}{\\frac{g}{h}}}"), true},
    {QStringLiteral("\\left( \\frac{a}{b} \\right)"), false},
    {QStringLiteral("\\left( \\begin{matrix}a\\\\b\\\\c\\\\d\\\\e\\end{matrix} \\right] "
                    "\\left\\{ \\begin{matrix}a\\\\b\\\\c\\\\d\\end{matrix} \\right."),
     true},
    {QStringLiteral("\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}"), true},
    {QStringLiteral("\\overbrace{a+b+c+d+e}^{n} = \\underbrace{x+y+z}_{3}"), true},
    {QStringLiteral("A \\xrightarrow{\\text{long label}} B \\xleftarrow[below]{above} C"), true},
    {QStringLiteral("E = mc^2 \\tag{1}"), true},
    {QStringLiteral("\\begin{aligned}a&=b+c\\\\d&=e\\end{aligned}\\tag{2.1}"), true},
    {QStringLiteral("\\begin{multline} a+b+c \\\\ +d+e+f \\tag{3}\\end{multline}"), true},
    {QStringLiteral("\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}"), true},
    {QStringLiteral("\\sum_{n=1}^{\\infty} \\frac{1}{n^2} = \\frac{\\pi^2}{6}"), false},
    {QStringLiteral("\\begin{array}{|c|c|}\\hline a & b\\\\ \\hline c & d\\\\ \\hline\\end{array}"), true},
    {QStringLiteral("f(x) = \\begin{cases} 1 & x > 0 \\\\ 0 & \\text{otherwise} \\end{cases}"), true},
    {QStringLiteral("x + \\textcolor{blue}{y} + \\boxed{z} + \\cancel{w} + \\ce{H2O}"), false},
    {QStringLiteral("\\text{Größe } G = \\text{Übergrößenäquivalent} \\cdot \\text{日本}"), false},
    {QStringLiteral("\\frac{"), false},
};

// Works in two passes, because a QImage needs its size before a painter can open on it: the first
// typesets the samples and adds up width and height, the second draws the stored rows. The heights
// added in the first pass and the steps of y in the second have to stay equal, or rows run off the
// bottom or leave a gap.
QImage sheet(TexMathRenderer &renderer, const QColor &ink, const QColor &paper, qreal pxPerEm)
{
    constexpr int margin = 16;
    // Carries a sample from the first pass to the second. A null image marks a sample that could
    // not be typeset, and then fallback holds the text drawn in its place; ascent is in pixels.
    struct Row {
        QString label;
        QImage image;
        qreal ascent;
        QString fallback;
    };
    std::vector<Row> rows;
    // A least width, widened below for broader pictures. Labels and fallback texts do not count,
    // so a long one is cut at the right edge.
    int width = 900;
    int height = margin;
    for (const Sample &sample : samples) {
        const auto result = renderNow(renderer, sample.tex, sample.display);
        Row row{(sample.display ? QStringLiteral("display: ") : QStringLiteral("inline: ")) + sample.tex, {}, 0, {}};
        if (result && result->ok()) {
            row.image = texMathImage(*result, pxPerEm, ink);
            // Ems become pixels with the same factor as the picture, so an ascent of 0.75 em at 32
            // px per em puts the baseline 24 px below the picture's top.
            row.ascent = result->ascentEm * pxPerEm;
            width = std::max(width, row.image.width() + 2 * margin);
            // The label takes 18 px, then come the picture and a gap: a picture 40 px high needs
            // 18 + 40 + 16 = 74 px.
            height += 18 + row.image.height() + margin;
        } else {
            row.fallback = result ? QStringLiteral("failed (%1): %2").arg(result->error, sample.tex)
                                  : QStringLiteral("no result");
            height += 18 + 24 + margin;
        }
        rows.push_back(row);
    }
    QImage out(width, height, QImage::Format_ARGB32);
    out.fill(paper);
    QPainter painter(&out);
    QFont small;
    small.setPixelSize(12);
    int y = margin;
    for (const Row &row : rows) {
        painter.setFont(small);
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(margin, y + 12, row.label);
        y += 18;
        if (!row.image.isNull()) {
            // The baseline, to check that the formula sits on it.
            painter.setPen(QColor(255, 128, 0, 90));
            // Drawn before the picture so that the glyphs lie on top of the line, which sticks out
            // 8 px on both sides to stay visible.
            painter.drawLine(margin - 8, y + int(row.ascent), margin + row.image.width() + 8, y + int(row.ascent));
            painter.drawImage(margin, y, row.image);
            y += row.image.height() + margin;
        } else {
            painter.setPen(ink);
            QFont mono(QStringLiteral("monospace"));
            mono.setPixelSize(16);
            painter.setFont(mono);
            painter.drawText(margin, y + 18, row.fallback);
            y += 24 + margin;
        }
    }
    return out;
}

void measure(int count, const QString &script)
{
    QTextStream out(stdout);
    TexMathRenderer::Options options;
    options.cacheBytes = 1;  // nothing kept: every formula is typeset, and the cache holds no memory
    options.recycleAfter = 1000000;
    options.idleUnload = std::chrono::hours(1);
    options.scriptPath = script;
    TexMathRenderer renderer(options);

    // Read after the renderer exists but before its first formula, so the difference to the next
    // reading is the cost of loading the engine plus one trivial formula.
    const long before = dorvo::test::residentKib();
    QElapsedTimer clock;
    clock.start();
    renderNow(renderer, QStringLiteral("x"), false);
    const qint64 firstMs = clock.elapsed();
    const long loaded = dorvo::test::residentKib();
    out << "first formula (loads the engine): " << firstMs << " ms, resident +" << (loaded - before) / 1024
        << " MB\n";

    // Short inline formulas, the common case in an answer.
    std::vector<double> simple;
    for (int i = 0; i < 200; ++i) {
        clock.restart();
        renderNow(renderer, QStringLiteral("x_{%1}^2 + y").arg(i), false);
        simple.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Sorting turns positions into percentiles: with 200 values the median is read at index 100
    // and the 90% value at index 180.
    std::sort(simple.begin(), simple.end());
    out << "200 short inline formulas: median " << simple[simple.size() / 2] << " ms, 90% "
        << simple[simple.size() * 9 / 10] << " ms\n";

    std::vector<double> times;
    // A new starting point, so that the growth printed at the end leaves out the engine's loading
    // and the 200 short formulas.
    const long start = dorvo::test::residentKib();
    for (int i = 0; i < count; ++i) {
        // With 18 samples the index runs from 0 to 16 and starts over at i = 17, which skips the
        // unclosed fraction at the end.
        const Sample &sample = samples[size_t(i) % (samples.size() - 1)];
        // Each formula different, so none comes from a cache inside MathJax either.
        const QString tex = sample.tex + QStringLiteral(" + a_{%1}").arg(i);
        clock.restart();
        renderNow(renderer, tex, sample.display);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const long end = dorvo::test::residentKib();
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times)
        total += t;
    out << count << " sample formulas: median " << times[times.size() / 2] << " ms, 90% "
        << times[times.size() * 9 / 10] << " ms, max " << times.back() << " ms, mean " << total / double(times.size()) << " ms\n";
    // The total is divided as integers and the share per formula as a double: a growth of 3000 KiB
    // over 1000 formulas prints as +2 MB and 3 KiB a formula.
    out << "resident after them: +" << (end - start) / 1024 << " MB (" << double(end - start) / count
        << " KiB a formula)\n";
}

}  // namespace

// Measuring and drawing are independent and may both be asked for in one run; with neither option
// the program does nothing and returns 0. The script option reaches measure() alone, while the
// pictures come from a renderer with default options.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the PNGs."),
                                       QStringLiteral("dir"));
    const QCommandLineOption measureOption(QStringLiteral("measure"), QStringLiteral("Measure with this many formulas."),
                                           QStringLiteral("formulas"));
    const QCommandLineOption scriptOption(QStringLiteral("script"),
                                          QStringLiteral("Measure this typesetter script instead of the built-in one."),
                                          QStringLiteral("file"));
    const QCommandLineOption emOption(QStringLiteral("em"), QStringLiteral("Pixels per em of the pictures."),
                                      QStringLiteral("px"), QStringLiteral("32"));
    parser.addOptions({outOption, measureOption, scriptOption, emOption});
    parser.process(app);

    if (parser.isSet(measureOption))
        measure(parser.value(measureOption).toInt(), parser.value(scriptOption));
    if (parser.isSet(outOption)) {
        TexMathRenderer renderer;
        const qreal em = parser.value(emOption).toDouble();
        const QDir dir(parser.value(outOption));
        // Creates the output folder itself together with missing parents, since QImage::save()
        // does not create folders.
        dir.mkpath(QStringLiteral("."));
        sheet(renderer, QColor(0x21, 0x23, 0x24), Qt::white, em)
            .save(dir.filePath(QStringLiteral("texmath-light.png")));
        sheet(renderer, QColor(0xe8, 0xe8, 0xe8), QColor(0x1e, 0x1f, 0x22), em)
            .save(dir.filePath(QStringLiteral("texmath-dark.png")));
    }
    return 0;
}
