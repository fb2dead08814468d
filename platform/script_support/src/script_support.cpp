/*
 * Drops Qt messages of category qt.qml.compiler on threads that asked for it, passing others to
 * the previously installed handler, and gives an embedded resource's byte range to
 * load_time_pages.
 */
#include "dorvo/script_support/script_support.h"

#include <dorvo/load_time_pages/load_time_pages.h>

#include <QResource>
#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace dorvo::script_support {

namespace {

thread_local bool t_quiet = false;
QtMessageHandler g_nextHandler = nullptr;

void dropCompilerNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_quiet && context.category && std::strcmp(context.category, "qt.qml.compiler") == 0)
        return;
    g_nextHandler(type, context, message);
}

}  // namespace

void quietCompilerNotesOnThisThread()
{
    t_quiet = true;
    // The handler is process-wide; installing it twice would make it its own next handler and
    // recurse endlessly.
    static std::once_flag once;
    std::call_once(once, [] { g_nextHandler = qInstallMessageHandler(dropCompilerNotes); });
}

void releaseResourcePages(const QString &path)
{
    QString name = path;
    // Keeps the colon, so qrc:/a/b.js becomes :/a/b.js; a path without a leading colon is then
    // ignored.
    if (name.startsWith(QLatin1String("qrc:")))
        name = name.mid(3);
    if (!name.startsWith(QLatin1Char(':')))
        return;
    const QResource resource(name);
    if (!resource.isValid() || resource.size() <= 0)
        return;
    const auto begin = reinterpret_cast<quintptr>(resource.data());
    load_time_pages::giveBack({begin, begin + quintptr(resource.size())});
}

}  // namespace dorvo::script_support
