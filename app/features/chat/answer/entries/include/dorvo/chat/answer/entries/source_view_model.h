#pragma once

#include <dorvo/chat/answer/text/answer_sources.h>
#include <dorvo/shell/app_localizations.h>

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

namespace dorvo::chat::answer {

/// Icon code points of the source views (the app's outline icon font).
namespace source_icons {
inline constexpr int kViewFile = 0xEA9A;     // eye
inline constexpr int kOpenLink = 0xEA99;     // external link
inline constexpr int kWebsite = 0xEB54;      // world
}  // namespace source_icons

/// What a source's action button does, with the id or address it acts on.
struct ChatSourceAction {
    enum class Kind { viewFile, openWebsite };
    Kind kind = Kind::viewFile;
    int icon = 0;
    QString label;
    /// The cited file's id (viewFile) or the website's address (openWebsite).
    QString target;
    bool operator==(const ChatSourceAction &) const = default;
};

/// One cited source as the citation popup and the source lists show it.
struct ChatSourceViewModel {
    enum class Kind { fileResource, webSource, unknown };
    Kind kind = Kind::unknown;
    std::int64_t citationIndex = 0;
    QString title;
    std::optional<QString> subtitle;
    /// What stands under the title: the places in a file (one line each) or a website's address.
    QStringList detailLines;
    std::optional<ChatSourceAction> sourceAction;
    /// The icon a chip shows beside the number, or none.
    std::optional<int> referenceIcon;

    bool operator==(const ChatSourceViewModel &) const = default;
    /// "ChatSourceViewModel.<variant>(citationIndex: …, title: …, …)".
    QString toString() const;
    /// The map views read: kind, citationIndex, title, subtitle, detailLines, actionKind ("viewFile",
    /// "openWebsite" or ""), actionIcon, actionLabel, actionTarget, referenceIcon (0 for none).
    QVariantMap toVariant() const;
};

/// The view model of one source in the given language.
ChatSourceViewModel chatSourceViewModelOf(const AnswerSource &source, const shell::AppLocalizations &texts);

/// The view models of `sources`, in order, as maps for views.
QVariantList sourceViewList(const std::vector<AnswerSource> &sources, const shell::AppLocalizations &texts);

}  // namespace dorvo::chat::answer
