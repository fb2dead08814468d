/*
 * Derives the root id from the session's personal space, watching just the id, so that other
 * changes to that space do not reach the readers.
 */
#include "dorvo/knowledge/private_space.h"

#include <dorvo/shell/session/critical_error.h>
#include <dorvo/state/errors.h>

#include <optional>

namespace dorvo::knowledge {

const state::Provider<QString> privateSpaceIdProvider(QStringLiteral("privateSpaceIdProvider"), [](state::Ref ref) {
    const std::optional<QString> id =
        ref.watch(shell::personalSpaceProvider, [](shell::PersonalSpaceNotifier *const &space) -> std::optional<QString> {
            // No state becomes none here, and the error is raised outside the selector.
            if (!space->state())
                return std::nullopt;
            return QString::fromStdString(space->state()->id());
        });
    if (!id)
        throw state::StateError("the personal space is not loaded");
    return *id;
});

}  // namespace dorvo::knowledge
