/*
 * Turns the state of the chosen source and the chat mode into what the source button shows: a
 * label, a loading flag and a warning text. The warning is worked out without looking at the mode,
 * while the label and the loading flag depend on it.
 */
#include "dorvo/chat/sources/source_button_model.h"

#include <dorvo/knowledge/lookups/resource_lookups.h>
#include <dorvo/shell/app_localizations.h>

namespace dorvo::chat {

SourceButtonModel sourceButtonModel(const shell::AppLocalizations &texts, const SourceButtonInput &input)
{
    const bool notFound = input.name.hasError() && knowledge::isNotFound(input.name.error());
    const auto &status = input.indexingStatus.valueOrNull();
    // Warns only on a known status other than INDEXED; a lookup that has no value yet, or whose
    // value is empty, gives no warning.
    const bool notIndexed = input.hasFirstId && status && *status &&
                            **status != api::FileResourceIndexingStatus::INDEXED;

    SourceButtonModel model;
    model.loading = input.name.isLoading() && input.mode == api::ChatMode::SELECTION && input.hasFirstId;
    model.warn = notFound || notIndexed;
    // If both conditions hold, the not-indexed text wins, even though a SELECTION label then still
    // reads as unknown.
    if (model.warn)
        model.warning = notIndexed ? texts.sourceNotIndexedWarning() : texts.sourceNotFoundWarning();

    switch (input.mode) {
    case api::ChatMode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER:
        model.label = texts.sourceModeAll();
        break;
    case api::ChatMode::AI_ONLY:
        model.label = texts.sourceModeAiOnly();
        break;
    case api::ChatMode::SELECTION: {
        // Only a finished lookup names the source; loading and other failures keep the generic label.
        const auto &name = input.name.valueOrNull();
        if (notFound)
            model.label = texts.sourceUnknown();
        else if (input.name.status() == state::AsyncValue<std::optional<QString>>::Status::Data && name && *name)
            model.label = **name;
        else
            model.label = texts.sourceDocumentSelection();
        break;
    }
    }
    return model;
}

}  // namespace dorvo::chat
