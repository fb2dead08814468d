#pragma once

#include <dorvo/api/client/response_model.h>
#include <dorvo/shell/app_localizations.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QCoroTask>
#include <QString>

namespace dorvo::chat::detail {

/// A text of the tables, chosen in the language of whoever shows it.
using TextOf = QString (shell::AppLocalizations::*)() const;
api::LocalizedMessage localized(TextOf text);
/// A text of the tables in the language the views show now.
QString currentText(TextOf text);
/// A success result with the text.
api::UiResponseModel success(TextOf text);
/// A success result without a message.
api::UiResponseModel silentSuccess();
/// An error result with the text.
api::UiResponseModel failure(TextOf text);
/// The result of an operation as QML receives it.
QCoro::Task<ui_kit::UiResult> asUiResult(QCoro::Task<api::UiResponseModel> operation);
/// Where a logged failure arose.
shell::StackTrace stackOf(const char *function);

}  // namespace dorvo::chat::detail
