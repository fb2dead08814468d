/*
 * Holds the table of width ranges and answers size questions against it. The width predicates
 * fetch a range's end by name, and the choice of modal style rests on the mobile predicate.
 */
#include "breakpoints.h"

#include <stdexcept>

namespace dorvo::ui_kit {

const std::vector<Breakpoint> &breakpoints()
{
    static const std::vector<Breakpoint> list = {
        {QStringLiteral("MOBILE"), 0, 600},
        {QStringLiteral("TABLET"), 600, 1000},
        {QStringLiteral("DESKTOP"), 1000, std::numeric_limits<double>::infinity()},
    };
    return list;
}

double breakpointEnd(const QString &name)
{
    for (const auto &bp : breakpoints()) {
        if (bp.name == name)
            return bp.end;
    }
    // Names match exactly, so an unknown or differently cased one throws instead of yielding a
    // width.
    throw std::out_of_range("no breakpoint named " + name.toStdString());
}

// The end counts as mobile here: 600 is mobile and 601 is not, although the table starts TABLET at
// 600.
bool isMobile(double width) { return width <= breakpointEnd(QStringLiteral("MOBILE")); }

bool isTabletOrSmaller(double width) { return width <= breakpointEnd(QStringLiteral("TABLET")); }

bool isWiderThanMobile(double width) { return width > breakpointEnd(QStringLiteral("MOBILE")); }

ModalType modalTypeFor(double width)
{
    ModalType type;
    if (isMobile(width)) {
        type.bottomSheet = true;
        type.inMs = 350;
        type.outMs = 250;
        type.dragToClose = true;
    } else {
        type.bottomSheet = false;
        type.inMs = 300;
        type.outMs = 250;
        type.dragToClose = false;
    }
    return type;
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_breakpoints.cpp"
