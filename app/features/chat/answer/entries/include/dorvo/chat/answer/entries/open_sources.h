#pragma once

#include <dorvo/chat/answer/text/answer_sources.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>

#include <QString>

#include <optional>
#include <vector>

namespace dorvo::chat::answer {

/// The sources that a thread's side panel shows; none while the panel is closed.
using OpenSources = std::optional<std::vector<AnswerSource>>;

/// Which answer's sources the side panel of one thread shows.
class OpenSourcesNotifier : public state::Notifier<OpenSources> {
public:
    explicit OpenSourcesNotifier(const QString &threadId) { Q_UNUSED(threadId); }

    /// Shows `sources` in the panel.
    void open(std::vector<AnswerSource> sources) { setState(std::move(sources)); }
    /// Closes the panel.
    void close() { setState(std::nullopt); }
    /// An answer's sources button on a wide window: closes the panel when it shows exactly these
    /// sources, otherwise shows them (opens the panel or switches it to this answer).
    void toggle(const std::vector<AnswerSource> &sources);

protected:
    OpenSources build() override { return std::nullopt; }
};

/// The side panel's sources, by thread id; released when nothing watches it.
extern const state::NotifierProviderFamily<OpenSourcesNotifier, QString> openSourcesProvider;

}  // namespace dorvo::chat::answer
