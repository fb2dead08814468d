#pragma once

#include <QString>

namespace dorvo::script_support {

/// Drops the script compiler's notes ("qt.qml.compiler") printed on the calling thread from now
/// on. The bundled scripts read variables before their declarations further down (legal
/// JavaScript, all over the minified code): dozens of lines at every load, which would read as
/// QML warnings. Notes of every other thread still reach the log.
void quietCompilerNotesOnThisThread();

/// Hands back to the system the pages of the resource at `path` (":/..." or "qrc:/...") that
/// are resident. A script compiled into the library is read once per load of its engine, yet
/// its pages would stay resident for as long as the library is mapped. They are paged out rather
/// than dropped, so memory of any kind behind a resource is never lost; a later read brings them
/// back. Does nothing for other paths and where the system offers no such call.
void releaseResourcePages(const QString &path);

}  // namespace dorvo::script_support
