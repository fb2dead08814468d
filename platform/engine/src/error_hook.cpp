#include <dorvo/engine/error_hook.h>

namespace dorvo::engine {

namespace {

UncaughtErrorHandler &handlerSlot()
{
    static UncaughtErrorHandler handler;
    return handler;
}

}  // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

bool reportUncaughtError(std::exception_ptr error, const QString &where)
{
    // A copy: the handler may replace itself while it runs.
    const UncaughtErrorHandler handler = handlerSlot();
    if (!handler || !error)
        return false;
    try {
        return handler(std::move(error), where);
    } catch (...) {
        // A failing error handler must not take the dispatcher down with it.
        return false;
    }
}

}  // namespace dorvo::engine
