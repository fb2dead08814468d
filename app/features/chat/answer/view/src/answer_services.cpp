#include "answer_services.h"

#include <dorvo/highlight/highlighter.h>
#include <dorvo/texmath/tex_math_renderer.h>

#include <QCoreApplication>
#include <QPointer>

namespace dorvo::chat::answer {

// The engines end while the application still exists: as its children they would end only after
// it is gone, when an engine thread that is still starting can no longer build its script engine
// and the process hangs on exit.
highlight::Highlighter &answerHighlighter()
{
    static QPointer<highlight::Highlighter> highlighter;
    if (!highlighter) {
        highlighter = new highlight::Highlighter(QCoreApplication::instance());
        qAddPostRoutine([] { delete highlighter.data(); });
    }
    return *highlighter;
}

texmath::TexMathRenderer &answerTexMath()
{
    static QPointer<texmath::TexMathRenderer> renderer;
    if (!renderer) {
        renderer = new texmath::TexMathRenderer(QCoreApplication::instance());
        qAddPostRoutine([] { delete renderer.data(); });
    }
    return *renderer;
}

}  // namespace dorvo::chat::answer
