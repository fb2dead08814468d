/*
 * Closes a thread's panel or switches it to an answer's sources, comparing the lists by value, and
 * defines the provider keyed by thread id.
 */
#include "dorvo/chat/answer/entries/open_sources.h"

namespace dorvo::chat::answer {

void OpenSourcesNotifier::toggle(const std::vector<AnswerSource> &sources)
{
    if (state().has_value() && *state() == sources)
        close();
    else
        open(sources);
}

const state::NotifierProviderFamily<OpenSourcesNotifier, QString> openSourcesProvider(
    QStringLiteral("openSourcesProvider"));

}  // namespace dorvo::chat::answer
