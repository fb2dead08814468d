#pragma once

#include <dorvo/api/client/shell_services.h>
#include <dorvo/shell/app_localizations.h>

#include <QString>

#include <functional>

namespace dorvo::chat::answer::detail {

/// The texts of the language that `context` names.
const shell::AppLocalizations &textsOf(const api::MessageContext &context);

/// A text of the tables, chosen in the language of the view that shows it.
using TextOf = QString (shell::AppLocalizations::*)() const;
api::LocalizedMessage localized(TextOf text);

/// A text with values, chosen in the language of the view that shows it.
api::LocalizedMessage localized(std::function<QString(const shell::AppLocalizations &)> text);

}  // namespace dorvo::chat::answer::detail
