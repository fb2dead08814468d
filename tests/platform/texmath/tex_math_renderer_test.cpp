// The renderer as a service: failures carry their source, formulas do not affect each other, a
// runaway formula is interrupted, the engine comes and goes, and the end of an owner (or of the
// renderer) cancels work without calling anyone back.

#include <dorvo/test/resident_memory.h>

#include "tex_math_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace dorvo::texmath {
namespace {

using namespace std::chrono_literals;
using test::renderNow;
using test::waitUntil;
using dorvo::test::residentKib;

// For tests that are not about the time limit: a loaded machine must not turn a formula into a
// time-out.
TexMathRenderer::Options patient()
{
    TexMathRenderer::Options options;
    options.formulaTimeout = 2min;
    return options;
}

// Each of the 2^levels leaves expands a macro hundreds of times into nothing: the output stays
// tiny while the work doubles with every level, so it would run for years.
QString runawayFormula(int levels = 30)
{
    QString tex = QStringLiteral("\\def\\e{}\\def\\L{") + QStringLiteral("\\e").repeated(900) +
                  QStringLiteral("}\\def\\f#1{\\frac{#1}{#1}}");
    return tex + QStringLiteral("\\f{").repeated(levels) + QStringLiteral("\\L") + QStringLiteral("}").repeated(levels);
}

TEST(TexMathRendererTest, InvalidTexFailsWithItsSource)
{
    TexMathRenderer renderer(patient());
    for (const QString &tex : {QStringLiteral("\\frac{"), QStringLiteral("x^"), QStringLiteral("\\begin{pmatrix}1"),
                              QStringLiteral("\\left( x"), QStringLiteral("a}"), QStringLiteral("\\sqrt[")}) {
        SCOPED_TRACE(tex.toStdString());
        const auto result = renderNow(renderer, tex, false);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->ok());
        EXPECT_EQ(result->failure, TexMathResult::Failure::InvalidTex);
        EXPECT_EQ(result->source, tex);
        EXPECT_FALSE(result->error.isEmpty());
        EXPECT_TRUE(result->svg.isEmpty());
        EXPECT_TRUE(texMathImage(*result, 20, Qt::black).isNull());
    }
    // The engine goes on working after failures.
    const auto fine = renderNow(renderer, QStringLiteral("a+b"), false);
    ASSERT_TRUE(fine.has_value());
    EXPECT_TRUE(fine->ok());
    EXPECT_EQ(renderer.engineLoads(), 1);
}

// Definitions, labels and colours of one formula are gone for the next one.
TEST(TexMathRendererTest, FormulasDoNotAffectEachOther)
{
    TexMathRenderer renderer(patient());
    const auto defining = renderNow(renderer, QStringLiteral("\\def\\foo{a}\\newcommand{\\bar}{b}\\foo\\bar"), false);
    ASSERT_TRUE(defining && defining->ok());
    // Unknown macros are shown in red as their name.
    const auto reading = renderNow(renderer, QStringLiteral("\\foo"), false);
    ASSERT_TRUE(reading && reading->ok());
    EXPECT_TRUE(reading->svg.contains("fill=\"red\""));

    const auto redefining = renderNow(renderer, QStringLiteral("\\renewcommand{\\frac}[2]{X}\\frac{1}{2}"), false);
    ASSERT_TRUE(redefining && redefining->ok());
    const auto fraction = renderNow(renderer, QStringLiteral("\\frac{1}{2}"), true);
    ASSERT_TRUE(fraction && fraction->ok());
    EXPECT_GT(fraction->heightEm, 1.5);

    // The same label in two formulas is no "multiply defined" error.
    for (const QString &tail : {QString(), QStringLiteral(" ")}) {
        const auto labelled = renderNow(renderer, QStringLiteral("x \\label{eq1} \\tag{A}") + tail, true);
        ASSERT_TRUE(labelled.has_value());
        EXPECT_TRUE(labelled->ok()) << labelled->error.toStdString();
    }

    const auto colour = renderNow(renderer, QStringLiteral("\\definecolor{mine}{RGB}{1,2,3}\\color{mine}{x}"), false);
    ASSERT_TRUE(colour && colour->ok());
    const auto unknownColour = renderNow(renderer, QStringLiteral("\\color{mine}{x}"), false);
    ASSERT_TRUE(unknownColour.has_value());
    EXPECT_FALSE(unknownColour->svg.contains("rgb(1,2,3)") || unknownColour->svg.contains("#010203"));
}

TEST(TexMathRendererTest, RunawayFormulaIsInterrupted)
{
    TexMathRenderer::Options options;
    options.formulaTimeout = 500ms;
    TexMathRenderer renderer(options);
    ASSERT_TRUE(renderNow(renderer, QStringLiteral("x"), false).has_value());  // loaded outside the clock

    QElapsedTimer clock;
    clock.start();
    const auto runaway = renderNow(renderer, runawayFormula(), true, 60s);
    ASSERT_TRUE(runaway.has_value()) << "no result within a minute";
    EXPECT_EQ(runaway->failure, TexMathResult::Failure::TimedOut);
    EXPECT_EQ(runaway->source, runawayFormula());
    EXPECT_LT(clock.elapsed(), 20000);  // half a second asked for; bound only a hang on a busy machine

    // Not cached: asking again runs it again (and fails again).
    EXPECT_FALSE(renderer.cached(runawayFormula(), true).has_value());
    // The interrupted engine is replaced by a fresh one that works.
    const auto after = renderNow(renderer, QStringLiteral("\\sqrt{2}"), false);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->ok()) << after->error.toStdString();
    EXPECT_EQ(renderer.engineLoads(), 2);
}

// Destroying the renderer in the middle of a formula (or of loading the engine) interrupts it:
// no crash, no callback, and the destructor does not wait for the formula to end.
TEST(TexMathRendererTest, ShutDownWhileBusyCallsNobody)
{
    for (const bool loadedFirst : {true, false}) {
        SCOPED_TRACE(loadedFirst ? "typesetting" : "loading");
        TexMathRenderer::Options options;
        options.formulaTimeout = 10min;
        auto renderer = std::make_unique<TexMathRenderer>(options);
        if (loadedFirst) {
            ASSERT_TRUE(renderNow(*renderer, QStringLiteral("x"), false).has_value());
        }
        QObject receiver;
        int called = 0;
        renderer->render(runawayFormula(), true, &receiver, [&](const TexMathResult &) { ++called; });
        renderer->render(QStringLiteral("y"), false, &receiver, [&](const TexMathResult &) { ++called; });
        if (loadedFirst) {
            // Let the formula get going.
            waitUntil([] { return false; }, 300ms);
        }
        QElapsedTimer clock;
        clock.start();
        renderer.reset();
        EXPECT_LT(clock.elapsed(), 10000);
        waitUntil([] { return false; }, 300ms);
        EXPECT_EQ(called, 0);
    }
}

// A finished result whose delivery is still queued when the renderer goes is not delivered.
TEST(TexMathRendererTest, ShutDownDropsQueuedDeliveries)
{
    auto renderer = std::make_unique<TexMathRenderer>(patient());
    ASSERT_TRUE(renderNow(*renderer, QStringLiteral("x"), false).has_value());
    QObject receiver;
    int called = 0;
    renderer->render(QStringLiteral("x"), false, &receiver, [&](const TexMathResult &) { ++called; });  // cached
    renderer.reset();
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(called, 0);
}

// The end of a receiver: its callbacks never run, and formulas only it waited for are skipped.
TEST(TexMathRendererTest, GoneReceiverIsNotCalledAndItsWorkIsSkipped)
{
    TexMathRenderer renderer(patient());
    QObject keeper;
    auto leaving = std::make_unique<QObject>();
    int leavingCalls = 0;
    std::vector<QString> arrived;
    // The first formula occupies the worker (it loads the engine); the others wait in the queue.
    renderer.render(QStringLiteral("a"), false, &keeper, [&](const TexMathResult &r) { arrived.push_back(r.source); });
    renderer.render(QStringLiteral("b"), false, leaving.get(), [&](const TexMathResult &) { ++leavingCalls; });
    renderer.render(QStringLiteral("c"), false, leaving.get(), [&](const TexMathResult &) { ++leavingCalls; });
    renderer.render(QStringLiteral("c"), false, &keeper, [&](const TexMathResult &r) { arrived.push_back(r.source); });
    renderer.render(QStringLiteral("d"), false, &keeper, [&](const TexMathResult &r) { arrived.push_back(r.source); });
    EXPECT_EQ(renderer.pending(), 4);
    leaving.reset();

    ASSERT_TRUE(waitUntil([&] { return arrived.size() == 3; }, 60s));
    EXPECT_EQ(arrived, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(leavingCalls, 0);
    EXPECT_FALSE(renderer.cached(QStringLiteral("b"), false).has_value()) << "typeset for nobody";
    EXPECT_TRUE(renderer.cached(QStringLiteral("c"), false).has_value());
    EXPECT_EQ(renderer.pending(), 0);

    // Gone while its formula runs: the work finishes (and is kept), the callback never runs.
    auto running = std::make_unique<QObject>();
    renderer.render(QStringLiteral("e"), false, running.get(), [&](const TexMathResult &) { ++leavingCalls; });
    EXPECT_EQ(renderer.pending(), 1);
    running.reset();
    ASSERT_TRUE(waitUntil([&] { return renderer.pending() == 0; }, 60s));
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(leavingCalls, 0);
    EXPECT_TRUE(renderer.cached(QStringLiteral("e"), false).has_value());
}

// One formula asked for twice at once is typeset once; later requests come from the cache, still
// on a later turn of the event loop; inline and display forms are separate entries.
TEST(TexMathRendererTest, CacheAndSharedWork)
{
    TexMathRenderer renderer(patient());
    QObject receiver;
    std::vector<TexMathResult> results;
    const auto keep = [&](const TexMathResult &result) { results.push_back(result); };
    renderer.render(QStringLiteral("\\int_0^1 x\\,dx"), true, &receiver, keep);
    renderer.render(QStringLiteral("\\int_0^1 x\\,dx"), true, &receiver, keep);
    EXPECT_EQ(renderer.pending(), 1);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }, 60s));
    EXPECT_EQ(results[0].svg, results[1].svg);

    renderer.render(QStringLiteral("\\int_0^1 x\\,dx"), true, &receiver, keep);
    EXPECT_EQ(results.size(), 2u) << "a cached result still arrives on a later turn";
    EXPECT_EQ(renderer.pending(), 0);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }, 5s));
    EXPECT_EQ(results[2].svg, results[0].svg);

    const auto inlineForm = renderNow(renderer, QStringLiteral("\\int_0^1 x\\,dx"), false);
    ASSERT_TRUE(inlineForm && inlineForm->ok());
    EXPECT_LT(inlineForm->heightEm, results[0].heightEm);
    ASSERT_TRUE(renderer.cached(QStringLiteral("\\int_0^1 x\\,dx"), false).has_value());
    EXPECT_FALSE(renderer.cached(QStringLiteral("\\int_0^1 x\\,dx "), false).has_value());
}

// The engine is loaded for the first formula, unloaded when idle, and reloaded when needed again.
// Its memory goes back to the system with it, not only to the allocator.
// Threads of this process with the given name (Linux: /proc/self/task/*/comm).
int threadsNamed(const QString &name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            ++count;
    }
    return count;
}

TEST(TexMathRendererTest, EngineLoadsLazilyAndUnloadsWhenIdle)
{
    TexMathRenderer::Options options = patient();
    // Long enough that a busy machine still finds the engine loaded right after the formula.
    options.idleUnload = 1500ms;
    TexMathRenderer renderer(options);
    EXPECT_FALSE(renderer.engineLoaded());
    EXPECT_EQ(renderer.engineLoads(), 0);

    const long before = residentKib();
    ASSERT_TRUE(renderNow(renderer, QStringLiteral("a"), false).has_value());
    long loaded = residentKib();
    EXPECT_EQ(renderer.engineLoads(), 1);
    EXPECT_TRUE(waitUntil([&] {
        if (!renderer.engineLoaded())
            return true;
        loaded = std::max(loaded, residentKib());
        return false;
    }, 30s)) << "not unloaded when idle";
    // Its thread ends with it (the thread's own caches would keep its heap resident).
    EXPECT_TRUE(waitUntil([] { return threadsNamed(QStringLiteral("texmath")) == 0; }, 10s));
    const long unloaded = residentKib();
    // The engine takes some 50 MB; at least half of what loading it added must be gone.
    ASSERT_GT(loaded - before, 20 * 1024) << "the engine did not add the memory it is known to take";
    EXPECT_LT(unloaded - before, (loaded - before) / 2)
            << "resident KiB before " << before << ", loaded " << loaded << ", unloaded " << unloaded;

    const auto again = renderNow(renderer, QStringLiteral("b"), false);
    ASSERT_TRUE(again && again->ok());
    EXPECT_EQ(renderer.engineLoads(), 2);
}

// After a number of formulas the engine is replaced by a fresh one.
TEST(TexMathRendererTest, EngineIsRecycledAfterSomeFormulas)
{
    TexMathRenderer::Options options = patient();
    options.recycleAfter = 3;
    options.idleUnload = 1h;
    TexMathRenderer renderer(options);
    for (const QString &tex : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
        const auto result = renderNow(renderer, tex, false);
        ASSERT_TRUE(result && result->ok());
    }
    // a, b, c on the first engine, which is then recycled; d on the second.
    EXPECT_EQ(renderer.engineLoads(), 2);
}

// A formula that multiplies itself into a huge picture fails instead of reaching the view.
TEST(TexMathRendererTest, HugePictureFailsAsTooLarge)
{
    TexMathRenderer::Options options;
    options.maxSvgBytes = 100 * 1024;
    options.formulaTimeout = 10min;  // a busy machine takes seconds for this one
    TexMathRenderer renderer(options);
    // About 220 KB of SVG: 256 fractions.
    const QString bomb = QStringLiteral("\\def\\f#1{\\frac{#1}{#1}}") + QStringLiteral("\\f{").repeated(8) +
                         QStringLiteral("x") + QStringLiteral("}").repeated(8);
    const auto result = renderNow(renderer, bomb, true, 5min);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure, TexMathResult::Failure::TooLarge) << result->error.toStdString();
    EXPECT_TRUE(result->svg.isEmpty());
    EXPECT_EQ(result->source, bomb);
    // A smaller one of the same kind is fine.
    const QString small = QStringLiteral("\\def\\f#1{\\frac{#1}{#1}}\\f{\\f{x}}");
    const auto fine = renderNow(renderer, small, true);
    ASSERT_TRUE(fine.has_value());
    EXPECT_TRUE(fine->ok()) << fine->error.toStdString();
}

TEST(TexMathRendererTest, MissingScriptFailsAsUnavailable)
{
    QTemporaryDir dir;
    TexMathRenderer::Options options;
    options.scriptPath = dir.filePath(QStringLiteral("missing.js"));
    TexMathRenderer renderer(options);
    const auto result = renderNow(renderer, QStringLiteral("x"), false);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure, TexMathResult::Failure::Unavailable);
    EXPECT_EQ(result->source, QStringLiteral("x"));
    EXPECT_FALSE(renderer.cached(QStringLiteral("x"), false).has_value());
}

// The typesetter ships with the licences of the packages bundled into it.
TEST(TexMathRendererTest, LicencesShipWithTheTypesetter)
{
    QFile licences(QStringLiteral(":/dorvo/texmath/LICENSES.txt"));
    ASSERT_TRUE(licences.open(QIODevice::ReadOnly));
    const QByteArray text = licences.readAll();
    EXPECT_TRUE(text.contains("mathjax-full 3.2.2 (Apache-2.0)"));
    EXPECT_TRUE(text.contains("Apache License"));
    EXPECT_TRUE(text.contains("Version 2.0, January 2004"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/dorvo/texmath/texmath.js")));
}

TEST(TexMathRendererTest, SvgWithColorLeavesTheResultAsItIs)
{
    TexMathResult result;
    result.svg = "<svg viewBox=\"0 0 1 1\"><g fill=\"currentColor\" stroke=\"currentColor\"></g></svg>";
    EXPECT_EQ(result.svgWithColor(QColor(0x12, 0x34, 0x56)),
              "<svg viewBox=\"0 0 1 1\"><g fill=\"#123456\" stroke=\"#123456\"></g></svg>");
    EXPECT_EQ(result.svgWithColor(QColor(0x12, 0x34, 0x56, 51)),
              "<svg viewBox=\"0 0 1 1\"><g opacity=\"0.200\" fill=\"#123456\" stroke=\"#123456\"></g></svg>");
    EXPECT_EQ(result.svgWithColor(QColor()), result.svg);
    EXPECT_TRUE(result.svg.contains("currentColor"));
}

}  // namespace
}  // namespace dorvo::texmath
