#pragma once

namespace dorvo::highlight {
class Highlighter;
}
namespace dorvo::texmath {
class TexMathRenderer;
}

namespace dorvo::chat::answer {

/// The one code highlighter of the answers, made on first use and owned by the application.
highlight::Highlighter &answerHighlighter();
/// The one formula typesetter of the answers (its engine loads with the first formula and is
/// recycled when idle), made on first use and owned by the application.
texmath::TexMathRenderer &answerTexMath();

}  // namespace dorvo::chat::answer
