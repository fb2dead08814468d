/*
 * Derives a thread's source list from its history: the function passed to watch() copies the
 * messages out in entry order and joins their sources, so what is watched is the joined list, not
 * the messages.
 */
#include "dorvo/chat/answer/text/thread_sources.h"

namespace dorvo::chat {

std::vector<AnswerSource> ThreadSourcesNotifier::build()
{
    return ref().watch(threadHistoryProvider(m_threadId), [](ThreadHistoryNotifier *const &history) {
        std::vector<api::ChatMessageDto> messages;
        if (const auto &value = history->state().valueOrNull()) {
            messages.reserve(value->size());
            for (const auto &entry : value->entries())
                messages.push_back(entry.second);
        }
        return threadSourcesOf(messages);
    });
}

const state::NotifierProviderFamily<ThreadSourcesNotifier, ThreadKey> threadSourcesProvider(
    QStringLiteral("threadSourcesProvider"));

}  // namespace dorvo::chat
