#include "answer_services.h"

#include <dorvo/highlight/highlighter.h>
#include <dorvo/texmath/tex_math_renderer.h>

#include <QCoreApplication>
#include <QPointer>

namespace dorvo::chat::answer {

highlight::Highlighter &answerHighlighter()
{
    static QPointer<highlight::Highlighter> highlighter;
    if (!highlighter)
        highlighter = new highlight::Highlighter(QCoreApplication::instance());
    return *highlighter;
}

texmath::TexMathRenderer &answerTexMath()
{
    static QPointer<texmath::TexMathRenderer> renderer;
    if (!renderer)
        renderer = new texmath::TexMathRenderer(QCoreApplication::instance());
    return *renderer;
}

}  // namespace dorvo::chat::answer
