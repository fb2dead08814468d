#include "dorvo/script_support/script_support.h"

#include <QResource>
#include <QtGlobal>

#include <cstring>
#include <mutex>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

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
    static std::once_flag once;
    std::call_once(once, [] { g_nextHandler = qInstallMessageHandler(dropCompilerNotes); });
}

void releaseResourcePages(const QString &path)
{
#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)
    QString name = path;
    if (name.startsWith(QLatin1String("qrc:")))
        name = name.mid(3);
    if (!name.startsWith(QLatin1Char(':')))
        return;
    const QResource resource(name);
    if (!resource.isValid() || resource.size() <= 0)
        return;
    const auto page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<quintptr>(resource.data());
    const quintptr first = (begin + page - 1) & ~(page - 1);
    const quintptr end = (begin + quintptr(resource.size())) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_PAGEOUT);
#else
    Q_UNUSED(path);
#endif
}

}  // namespace dorvo::script_support
