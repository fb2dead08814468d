#pragma once

#include <dorvo/api/model/enums.h>
#include <dorvo/state/async_value.h>

#include <QString>

#include <optional>

namespace dorvo::shell {
class AppLocalizations;
}

namespace dorvo::chat {

/// What the composer's source button shows for the conversation's sources.
struct SourceButtonModel {
    /// The mode's label, or the first selected source's name.
    QString label;
    /// True when the button is tinted and carries the warning icon.
    bool warn = false;
    /// The warning's tooltip, empty without a warning.
    QString warning;
    /// True while the first source's name is still loading (the button shows as a skeleton).
    bool loading = false;
    bool operator==(const SourceButtonModel &) const = default;
};

/// What the button needs to know of the sources: the mode, whether a first id is selected, and
/// the lookups of that id (absent without one).
struct SourceButtonInput {
    api::ChatMode mode = api::ChatMode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER;
    bool hasFirstId = false;
    state::AsyncValue<std::optional<QString>> name = state::AsyncValue<std::optional<QString>>::data(std::nullopt);
    state::AsyncValue<std::optional<api::FileResourceIndexingStatus>> indexingStatus =
        state::AsyncValue<std::optional<api::FileResourceIndexingStatus>>::data(std::nullopt);
};

/// The button's label, warning and skeleton in the language of `texts`.
SourceButtonModel sourceButtonModel(const shell::AppLocalizations &texts, const SourceButtonInput &input);

}  // namespace dorvo::chat
