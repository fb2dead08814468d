/*
 * Takes the personal space's id from a separate source provider, which by itself gives none, so
 * that a read then ends in a StateError.
 */
#include "dorvo/knowledge/private_space.h"

#include <dorvo/state/errors.h>

namespace dorvo::knowledge {

const state::Provider<std::optional<QString>> personalSpaceIdSourceProvider(
    QStringLiteral("personalSpaceIdSourceProvider"), [](state::Ref) { return std::optional<QString>(); });

const state::Provider<QString> privateSpaceIdProvider(QStringLiteral("privateSpaceIdProvider"), [](state::Ref ref) {
    const std::optional<QString> id = ref.watch(personalSpaceIdSourceProvider);
    if (!id)
        throw state::StateError("the personal space is not loaded");
    // An id that is present but empty passes the check.
    return *id;
});

}  // namespace dorvo::knowledge
