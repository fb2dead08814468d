#pragma once

#include <dorvo/api/client/shell_services.h>
#include <dorvo/shell/app_localizations.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/state/container.h>

#include <QString>

namespace dorvo::shell::session_detail {

/// The texts of the language that `context` names.
const AppLocalizations &textsOf(const api::MessageContext &context);

/// A text of the tables chosen when it is shown.
using TextOf = QString (AppLocalizations::*)() const;
api::LocalizedMessage localized(TextOf text);

/// The language the views of `container` show (its language setting).
api::MessageContext viewMessageContext(state::Container &container);

/// Where a logged failure of the session arose.
StackTrace stackTraceOf(const char *function);

}  // namespace dorvo::shell::session_detail
