#pragma once

#include "dorvo/ui_kit/toast_presenter.h"

#include <concepts>
#include <optional>

namespace dorvo::ui_kit {

/// The kit's view of the result of a user-triggered operation, with its message already
/// localized. The API client's result model converts to it through a free function
/// `UiResult toUiResult(const Model &)` found by argument-dependent lookup.
struct UiResult {
    enum class Type { success, error, cancel };
    Type type = Type::success;
    /// The message in the current language.
    QString message;
    /// The optional action button.
    std::optional<ToastAction> action;
    /// Whether the toast stays until closed; absent counts as false.
    std::optional<bool> persist;
};

/// Shows a result as a toast: success → success toast, error → error toast, cancel → info toast,
/// each with the result's action and persist flag. Completes when the toast has closed.
QFuture<void> handleUiResponse(ToastPresenter &presenter, const UiResult &result);

/// The same for any result model that converts to a `UiResult` (the API client's model).
template <typename Model>
    requires requires(const Model &m) {
        { toUiResult(m) } -> std::convertible_to<UiResult>;
    }
QFuture<void> handleUiResponse(ToastPresenter &presenter, const Model &model)
{
    return handleUiResponse(presenter, UiResult(toUiResult(model)));
}

}  // namespace dorvo::ui_kit
