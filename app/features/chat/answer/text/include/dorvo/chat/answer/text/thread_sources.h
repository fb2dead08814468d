#pragma once

#include "dorvo/chat/answer/text/answer_sources.h"

#include <dorvo/chat/state/thread_history.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>

#include <vector>

namespace dorvo::chat {

/// Every source of one conversation, in history order, so a citation tag in any answer resolves
/// thread-wide. Empty while the history has no value; it changes only when the list changes.
class ThreadSourcesNotifier : public state::Notifier<std::vector<AnswerSource>> {
public:
    explicit ThreadSourcesNotifier(ThreadKey threadId) : m_threadId(std::move(threadId)) {}

protected:
    std::vector<AnswerSource> build() override;

private:
    ThreadKey m_threadId;
};

/// The sources of a thread (none: the new chat).
extern const state::NotifierProviderFamily<ThreadSourcesNotifier, ThreadKey> threadSourcesProvider;

}  // namespace dorvo::chat
