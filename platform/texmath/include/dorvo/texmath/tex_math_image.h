#pragma once

#include <dorvo/texmath/tex_math_result.h>

#include <QColor>
#include <QImage>

namespace dorvo::texmath {

/// Draws a typeset formula at `pixelsPerEm` (the font size of the text around it, in device
/// independent pixels) in `color`. The image is transparent around the ink; its baseline lies
/// `result.ascentEm * pixelsPerEm` below its top. A failed result gives a null image.
QImage texMathImage(const TexMathResult &result, qreal pixelsPerEm, const QColor &color,
                    qreal devicePixelRatio = 1.0);

}  // namespace dorvo::texmath
