// The script the highlighter runs repairs Qt 6.4's JavaScript engine where highlight.js needs it;
// each repair is checked here on its own, in an engine like the highlighter's.
#include <QFile>
#include <QJSEngine>

#include <gtest/gtest.h>

namespace {

class ScriptRepairs : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.installExtensions(QJSEngine::ConsoleExtension);
        engine.globalObject().setProperty(QStringLiteral("globalThis"), engine.globalObject());
        const QJSValue module = engine.importModule(QStringLiteral(":/Dorvo/Highlight/highlight.mjs"));
        ASSERT_FALSE(module.isError()) << module.toString().toStdString();
        engine.globalObject().setProperty(QStringLiteral("hljs"), module.property(QStringLiteral("default")));
    }

    QString run(const char *script)
    {
        const QJSValue value = engine.evaluate(QString::fromUtf8(script));
        return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
    }

    QJSEngine engine;
};

}  // namespace

// V4's own sort left an element that unshift had put in front where it was.
TEST_F(ScriptRepairs, SortOrdersElementsAddedByUnshift)
{
    EXPECT_EQ(run("var a = [{r: 1}, {r: 3}]; a.unshift({r: 2});"
                  "a.sort(function (x, y) { return y.r - x.r; }).map(function (x) { return x.r; }).join()"),
              QStringLiteral("3,2,1"));
    EXPECT_EQ(run("var b = [3, 1, 2]; b.unshift(5); b.sort(function (x, y) { return x - y; }).join()"),
              QStringLiteral("1,2,3,5"));
    // The default order compares text; undefined goes last; the sort is stable.
    EXPECT_EQ(run("[10, 9, undefined, 1].sort().map(String).join()"), QStringLiteral("1,10,9,undefined"));
    EXPECT_EQ(run("[{k: 1, n: 'a'}, {k: 0, n: 'b'}, {k: 1, n: 'c'}, {k: 0, n: 'd'}]"
                  ".sort(function (x, y) { return x.k - y.k; }).map(function (x) { return x.n; }).join('')"),
              QStringLiteral("bdac"));
    // The replacement is not an enumerable property that for-in loops over arrays would meet.
    EXPECT_EQ(run("var keys = []; for (var key in [1]) keys.push(key); keys.join()"), QStringLiteral("0"));
}

// V4 escaped a "/" in a pattern's source also when it was escaped already.
TEST_F(ScriptRepairs, PatternSourceKeepsSlashesAsWritten)
{
    EXPECT_EQ(run("/<\\//.source"), QStringLiteral("<\\/"));
    EXPECT_EQ(run("new RegExp('a/b').source"), QStringLiteral("a/b"));
    EXPECT_EQ(run("new RegExp('\\\\\\\\/').source"), QStringLiteral("\\\\/"));
    // A pattern joined from sources still matches what its parts match.
    EXPECT_EQ(run("new RegExp(/<\\//.source + 'x').test('</x')"), QStringLiteral("true"));
}

// Property escapes became ranges, the grammars' unicode mode is off (a pattern with "g" and "u"
// never matches in V4), and no language came from a "__proto__" entry.
TEST_F(ScriptRepairs, GrammarsLoadWithoutUnicodeMode)
{
    EXPECT_EQ(run("hljs.getLanguage('python').unicodeRegex"), QStringLiteral("false"));
    EXPECT_EQ(run("hljs.getLanguage('xml').unicodeRegex"), QStringLiteral("false"));
    EXPECT_EQ(run("hljs.listLanguages().indexOf('__proto__')"), QStringLiteral("-1"));
    EXPECT_EQ(run("hljs.highlight('größe = 1', {language: 'python'}).value"),
              QStringLiteral("größe = <span class=\"hljs-number\">1</span>"));
    EXPECT_EQ(run("hljs.highlight('<ä-b x=\"1\"/>', {language: 'xml'}).value"),
              QStringLiteral("<span class=\"hljs-tag\">&lt;<span class=\"hljs-name\">ä-b</span> "
                             "<span class=\"hljs-attr\">x</span>=<span class=\"hljs-string\">&quot;1&quot;</span>/&gt;</span>"));
}

// highlight.js's licence travels with it.
TEST(HighlightLicence, IsInTheResources)
{
    QFile licence(QStringLiteral(":/Dorvo/Highlight/highlight.js-LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QByteArray text = licence.readAll();
    EXPECT_TRUE(text.contains("BSD 3-Clause License"));
    EXPECT_TRUE(text.contains("Ivan Sagalaev"));
}
