#include <dorvo/texmath/tex_math_result.h>

namespace dorvo::texmath {

QByteArray TexMathResult::svgWithColor(const QColor &color) const
{
    if (svg.isEmpty() || !color.isValid())
        return svg;
    QByteArray out = svg;
    out.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    if (color.alpha() < 255) {
        // The ink of the whole formula fades as one, so overlapping glyphs do not darken.
        const int group = out.indexOf("<g ");
        if (group >= 0)
            out.insert(group + 3, "opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\" ");
    }
    return out;
}

}  // namespace dorvo::texmath
