/*
 * Picks the toast for a UiResult by its type, and turns a caught exception into a failed result.
 */
#include "result_handler.h"

namespace dorvo::ui_kit {

UiResult UiResult::failed(std::exception_ptr error)
{
    // Rethrowing gives access to the exception's type. A null pointer, or something not derived
    // from std::exception, ends as "unknown error".
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return failure(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return failure(QStringLiteral("unknown error"));
}

QFuture<void> handleUiResponse(ToastPresenter &presenter, const UiResult &result)
{
    const bool persist = result.persist.value_or(false);
    switch (result.type) {
    case UiResult::Type::success:
        return showSuccessToast(presenter, result.message, result.action, persist);
    case UiResult::Type::error:
        return showErrorToast(presenter, result.message, result.action, persist);
    // A cancel leaves the switch and is shown as an info toast.
    case UiResult::Type::cancel:
        break;
    }
    return showInfoToast(presenter, result.message, result.action, persist);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_result_handler.cpp"
