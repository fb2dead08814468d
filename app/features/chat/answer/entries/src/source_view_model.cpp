/*
 * Converts a cited source into a view model in the current language, then into the flat map that
 * views read. The source's type decides the title, detail lines, action and icon; a type not
 * handled gets a generic title and no action. The list function runs both steps for each source
 * and keeps the order. The models hold finished text, so a language change means building them
 * again.
 */
#include "dorvo/chat/answer/entries/source_view_model.h"

#include <dorvo/chat/answer/copy/format_hms.h>

#include <chrono>

namespace dorvo::chat::answer {

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

QString locationLine(const api::ChatStreamSourceFileResourceDtoAllOfLocation &location,
                     const shell::AppLocalizations &texts)
{
    if (location.is<api::ChatStreamSourceLocationPagesDto>()) {
        QStringList pages;
        // Pages keep their given order: 3 and 7 become "3, 7", which the translated text then
        // wraps.
        for (const std::int64_t page : location.get<api::ChatStreamSourceLocationPagesDto>().pages())
            pages.append(QString::number(page));
        return texts.sourcePages(pages.join(QStringLiteral(", ")));
    }
    if (location.is<api::ChatStreamSourceLocationTimespanDto>()) {
        const auto span = location.get<api::ChatStreamSourceLocationTimespanDto>();
        // The duration type matters: it does not convert to an integer, so these calls cannot pick
        // the formatHms that takes a plain millisecond count.
        return texts.sourceTimespan(formatHms(std::chrono::milliseconds(span.startMillisecond())),
                                    formatHms(std::chrono::milliseconds(span.endMillisecond())));
    }
    return texts.sourceLocationOther();
}

QString kindName(ChatSourceViewModel::Kind kind)
{
    // There is no default branch, so compilers that check enum switches can warn when a new kind
    // lacks a name.
    switch (kind) {
    case ChatSourceViewModel::Kind::fileResource:
        return QStringLiteral("fileResource");
    case ChatSourceViewModel::Kind::webSource:
        return QStringLiteral("webSource");
    case ChatSourceViewModel::Kind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString actionKindName(const std::optional<ChatSourceAction> &action)
{
    if (!action)
        return {};
    // Every kind except viewFile is named openWebsite here, so a third kind needs its own branch.
    return action->kind == ChatSourceAction::Kind::viewFile ? QStringLiteral("viewFile") : QStringLiteral("openWebsite");
}

}  // namespace

QString ChatSourceViewModel::toString() const
{
    const QString none = QStringLiteral("null");
    const QString action = sourceAction
        ? QStringLiteral("ChatSourceAction(icon: %1, label: %2)").arg(sourceAction->icon).arg(sourceAction->label)
        : none;
    // The texts go into one multi-argument arg() call, which replaces all their markers in a
    // single pass. Chained calls would treat a "%5" inside a title as a marker. Kind and index can
    // go first because neither can contain a percent sign.
    return QStringLiteral("ChatSourceViewModel.%1(citationIndex: %2, title: %3, subtitle: %4, detail: %5, "
                          "sourceAction: %6, referenceIcon: %7)")
        .arg(kindName(kind))
        .arg(citationIndex)
        .arg(title, subtitle.value_or(none), QLatin1Char('[') + detailLines.join(QStringLiteral(", ")) + QLatin1Char(']'),
             action, referenceIcon ? QString::number(*referenceIcon) : none);
}

QVariantMap ChatSourceViewModel::toVariant() const
{
    // Absence is encoded per field: a missing subtitle is a null variant, a missing action gives
    // empty strings and icon 0, and a missing reference icon gives 0. The index is cast because
    // std::int64_t may be long, for which QVariant has no constructor of its own.
    return {
        {QStringLiteral("kind"), kindName(kind)},
        {QStringLiteral("citationIndex"), static_cast<qlonglong>(citationIndex)},
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), subtitle ? QVariant(*subtitle) : QVariant()},
        {QStringLiteral("detailLines"), detailLines},
        {QStringLiteral("actionKind"), actionKindName(sourceAction)},
        {QStringLiteral("actionIcon"), sourceAction ? sourceAction->icon : 0},
        {QStringLiteral("actionLabel"), sourceAction ? sourceAction->label : QString()},
        {QStringLiteral("actionTarget"), sourceAction ? sourceAction->target : QString()},
        {QStringLiteral("referenceIcon"), referenceIcon.value_or(0)},
    };
}

ChatSourceViewModel chatSourceViewModelOf(const AnswerSource &source, const shell::AppLocalizations &texts)
{
    ChatSourceViewModel model;
    if (source.is<api::ChatStreamSourceFileResourceDto>()) {
        const auto file = source.get<api::ChatStreamSourceFileResourceDto>();
        model.kind = ChatSourceViewModel::Kind::fileResource;
        model.citationIndex = file.citationIndex();
        model.title = fromStd(file.resource().name());
        // One line per location, so a file cited without locations has no detail lines.
        for (const auto &location : file.location())
            model.detailLines.append(locationLine(location, texts));
        // The action carries the resource id, not the name shown as the title.
        model.sourceAction = ChatSourceAction{ChatSourceAction::Kind::viewFile, source_icons::kViewFile,
                                              texts.sourceViewFile(), fromStd(file.resource().id())};
        return model;
    }
    if (source.is<api::ChatStreamSourceWebsiteDto>()) {
        const auto site = source.get<api::ChatStreamSourceWebsiteDto>();
        model.kind = ChatSourceViewModel::Kind::webSource;
        model.citationIndex = site.citationIndex();
        model.title = fromStd(site.website().title());
        // The address serves twice, as the visible line here and as the action's target below.
        model.detailLines.append(fromStd(site.website().url()));
        model.sourceAction = ChatSourceAction{ChatSourceAction::Kind::openWebsite, source_icons::kOpenLink,
                                              texts.sourceOpenWebsite(), fromStd(site.website().url())};
        // Set for websites alone; file and unknown sources leave it empty, which toVariant reports
        // as 0.
        model.referenceIcon = source_icons::kWebsite;
        return model;
    }
    // The kind stays at its default, unknown. An index is found only for files and websites, so a
    // source that gets here falls back to 0.
    model.citationIndex = citationIndexOf(source).value_or(0);
    model.title = texts.sourceUnknownTitle();
    return model;
}

QVariantList sourceViewList(const std::vector<AnswerSource> &sources, const shell::AppLocalizations &texts)
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(sources.size()));
    for (const AnswerSource &source : sources)
        list.append(chatSourceViewModelOf(source, texts).toVariant());
    return list;
}

}  // namespace dorvo::chat::answer
