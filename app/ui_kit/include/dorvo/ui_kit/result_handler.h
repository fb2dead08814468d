#pragma once

#include "dorvo/ui_kit/toast_presenter.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <concepts>
#include <exception>
#include <optional>

namespace dorvo::ui_kit {

/// The outcome of a user-triggered operation, with its message already localized; what every
/// operation called from QML resolves with (it never rejects), and what the kit's async buttons
/// and forms read. The API client's result model converts to it through a free function
/// `UiResult toUiResult(const Model &)` found by argument-dependent lookup.
struct UiResult {
    Q_GADGET
    QML_VALUE_TYPE(uiResult)
    /// success, error or cancel.
    Q_PROPERTY(Type type MEMBER type)
    /// True for success.
    Q_PROPERTY(bool ok READ ok)
    /// True for a cancelled operation (by the user, or because its owner went away).
    Q_PROPERTY(bool cancelled READ isCancelled)
    /// The message in the current language (may be empty).
    Q_PROPERTY(QString message MEMBER message)
    /// The label of the optional action button, or empty.
    Q_PROPERTY(QString actionLabel READ actionLabel)

public:
    enum class Type { success, error, cancel };
    Q_ENUM(Type)

    /// A success with an optional message.
    static UiResult success(QString message = {}) { return {Type::success, std::move(message), {}, {}}; }
    /// A failure with its message.
    static UiResult failure(QString message) { return {Type::error, std::move(message), {}, {}}; }
    /// A cancellation with an optional message.
    static UiResult cancelled(QString message = {}) { return {Type::cancel, std::move(message), {}, {}}; }
    /// What an operation that threw resolves with: a failure carrying the exception's text.
    static UiResult failed(std::exception_ptr error);
    /// What an operation resolves with when its owner went away first: a silent cancellation.
    static UiResult abandoned() { return cancelled(); }

    /// True for success.
    bool ok() const { return type == Type::success; }
    /// True for a cancellation.
    bool isCancelled() const { return type == Type::cancel; }
    /// The action's label, or empty.
    QString actionLabel() const { return action ? action->label : QString(); }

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
