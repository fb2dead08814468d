#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace dorvo::texmath {

/// One typeset formula: an SVG document whose viewBox is in thousandths of an em and whose ink
/// is drawn in "currentColor", with its box in em; or, when it could not be typeset, the reason
/// and the TeX source, which the view then shows as it stands.
struct TexMathResult {
    /// Why a formula has no picture.
    enum class Failure {
        None,        ///< typeset
        InvalidTex,  ///< the TeX does not parse (the same source always fails the same way)
        TimedOut,    ///< typesetting ran longer than allowed and was interrupted
        TooLarge,    ///< the picture would exceed the size allowed (a formula that multiplies itself)
        Unavailable  ///< the typesetter could not be loaded, or it was shut down
    };

    /// The TeX as it was asked for.
    QString source;
    /// Whether it was set as a display formula (own line) rather than inline.
    bool display = false;
    /// The SVG document; empty on failure.
    QByteArray svg;
    /// Width of the formula in em.
    double widthEm = 0;
    /// Height of the formula (ascent plus descent) in em.
    double heightEm = 0;
    /// Distance from the top of the picture down to the baseline, in em.
    double ascentEm = 0;
    /// Why there is no picture, or None.
    Failure failure = Failure::None;
    /// The typesetter's message for a failure (English, for the log).
    QString error;

    /// True when the formula was typeset.
    bool ok() const { return failure == Failure::None; }
    /// Distance from the baseline down to the bottom of the picture, in em.
    double descentEm() const { return heightEm - ascentEm; }
    /// The SVG with its "currentColor" ink in the given colour (translucent colours included);
    /// colours that the TeX itself sets (\color) stay as they are.
    QByteArray svgWithColor(const QColor &color) const;
};

}  // namespace dorvo::texmath
