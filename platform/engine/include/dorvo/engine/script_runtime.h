#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <limits>

namespace dorvo::engine {

/// Runs the process's scripts in the script engine's interpreter, unless QV4_JIT_CALL_THRESHOLD
/// says otherwise. Qt reads the setting once, when the process's first script or QML engine is
/// made, so every program calls this before it makes one.
///
/// Qt 6.4's engine crashes now and then when `QJSEngine::setInterrupted` stops a call inside
/// JIT-compiled code, and the math typesetter interrupts formulas that run too long or that
/// nobody waits for any more. The interpreter costs about a tenth on typesetting and nothing
/// measurable on the screens, whose bindings are compiled ahead of time.
inline void keepScriptEnginesInterruptible()
{
    if (!qEnvironmentVariableIsSet("QV4_JIT_CALL_THRESHOLD"))
        qputenv("QV4_JIT_CALL_THRESHOLD", QByteArray::number(std::numeric_limits<int>::max()));
}

}  // namespace dorvo::engine
