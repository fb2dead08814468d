#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <limits>
#include <vector>

namespace dorvo::ui_kit {

/// A named range of window widths in logical pixels.
struct Breakpoint {
    QString name;
    double start = 0;
    double end = std::numeric_limits<double>::infinity();
};

/// The three ranges "MOBILE", "TABLET" and "DESKTOP", in order.
const std::vector<Breakpoint> &breakpoints();
/// The end of the first range of that name; fails (throws std::out_of_range) for an unknown name.
double breakpointEnd(const QString &name);

/// Width at most the end of "MOBILE" (600).
bool isMobile(double width);
/// Width at most the end of "TABLET" (1000): the switch between narrow and wide layouts.
bool isTabletOrSmaller(double width);
/// Width greater than the end of "MOBILE".
bool isWiderThanMobile(double width);

/// How a modal shows for the current width.
struct ModalType {
    Q_GADGET
    QML_VALUE_TYPE(modalType)
    /// True for the bottom sheet (mobile), false for the dialog.
    Q_PROPERTY(bool bottomSheet MEMBER bottomSheet)
    /// Duration of the entrance in ms.
    Q_PROPERTY(int inMs MEMBER inMs)
    /// Duration of the exit in ms.
    Q_PROPERTY(int outMs MEMBER outMs)
    /// Width of the dialog (the bottom sheet is as wide as the window).
    Q_PROPERTY(double dialogWidth MEMBER dialogWidth)
    /// Corner radius (only the top corners for the bottom sheet).
    Q_PROPERTY(double radius MEMBER radius)
    /// Whether dragging down closes the modal.
    Q_PROPERTY(bool dragToClose MEMBER dragToClose)
    /// Minimum fling velocity that closes a dragged sheet, px/s.
    Q_PROPERTY(double minFlingVelocity MEMBER minFlingVelocity)
    /// Fraction of the height a drag must pass to close the sheet.
    Q_PROPERTY(double closeThreshold MEMBER closeThreshold)

public:
    bool bottomSheet = false;
    int inMs = 300;
    int outMs = 250;
    double dialogWidth = 600;
    double radius = 16;
    bool dragToClose = false;
    double minFlingVelocity = 700;
    double closeThreshold = 0.5;
};

/// The modal-type rule: bottom sheet up to 600 px window width, 600-px dialog above.
ModalType modalTypeFor(double width);

}  // namespace dorvo::ui_kit
