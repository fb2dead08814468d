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

/// Whether the formula is an equation with a label (`\tag`, a numbered environment) on its
/// right: such a formula is meant to fill the width it is shown in, its label at the right edge.
bool texMathHasLabel(const TexMathResult &result);

/// Draws a labelled equation `boxWidth` pixels wide: the equation where MathJax puts it in a box
/// that wide (centred, as a rule) and the label at the right edge. A formula without a label, or
/// a box narrower than the formula, gives the picture at its natural width.
QImage texMathImage(const TexMathResult &result, qreal pixelsPerEm, const QColor &color,
                    qreal devicePixelRatio, qreal boxWidth);

}  // namespace dorvo::texmath
