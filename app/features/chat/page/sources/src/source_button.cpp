/*
 * Builds the state of the composer's source button from the settings, the lookups of the first
 * selected source and the current texts, and gives QML access to the web search switch and the
 * pop-up geometry. The geometry calls pass the anchor through QML as a map: anchorFor() writes it
 * and popupRect() reads it back.
 */
#include "dorvo/chat/sources/source_button.h"

#include "dorvo/chat/sources/selected_tools.h"

#include <dorvo/knowledge/lookups/resource_lookups.h>
#include <dorvo/shell/texts.h>

namespace dorvo::chat {

namespace {

// The part of the settings the button depends on. It is comparable so that the watch can tell
// whether it changed: selecting a second source leaves the mode and the first id equal.
struct Sources {
    api::ChatMode mode;
    std::optional<QString> firstId;
    bool operator==(const Sources &) const = default;
};

}  // namespace

SourceButtonModel SourceButtonNotifier::build()
{
    const Sources sources = ref().watch(chatSettingsProvider(m_key), [](ChatSettingsNotifier *const &settings) {
        // The local copy keeps `ids`, a reference into it, valid until the result is made.
        const api::ChatSettingsDto value = settings->settings();
        const auto &ids = value.selectedResourceIds();
        return Sources{value.chatMode(), ids.empty() ? std::nullopt : std::optional(QString::fromStdString(ids.front()))};
    });
    const std::shared_ptr<const shell::AppLocalizations> texts = ref().watch(shell::currentTextsProvider)->localizations();
    SourceButtonInput input;
    input.mode = sources.mode;
    input.hasFirstId = sources.firstId.has_value();
    // Without a selected source no lookup is watched, and the input keeps its defaults, which are
    // finished values holding nothing rather than loading ones.
    if (sources.firstId) {
        input.name = ref().watch(knowledge::spaceNameProvider(*sources.firstId));
        input.indexingStatus = ref().watch(knowledge::fileIndexingStatusProvider(*sources.firstId));
    }
    return sourceButtonModel(*texts, input);
}

const state::NotifierProviderFamily<SourceButtonNotifier, ChatKey> sourceButtonProvider(
    QStringLiteral("sourceButtonProvider"));

void ChatSourceActions::toggleWebSearch(ChatSettingsNotifier *settings) const
{
    // QML can pass null here, for instance while a view has no notifier yet; the call then does
    // nothing.
    if (settings)
        chat::toggleWebSearch(*settings);
}

QVariantMap AnchoredPopupRules::anchorFor(const QRectF &button, bool compact) const
{
    const MenuAnchor anchor = menuAnchorFor(button, compact);
    return {{QStringLiteral("x"), anchor.anchor.x()},
            {QStringLiteral("y"), anchor.anchor.y()},
            {QStringLiteral("placement"), anchor.placement == ui_kit::CustomCtxMenuExpansion::forceLeft
                                              ? QStringLiteral("forceLeft")
                                              : QStringLiteral("auto")}};
}

QRectF AnchoredPopupRules::popupRect(const QVariantMap &anchor, const QSizeF &window, double maxWidth,
                                     double contentHeight) const
{
    // A key missing from the map reads as 0 for a coordinate and as an empty string for the
    // placement.
    const MenuAnchor menu{QPointF(anchor.value(QStringLiteral("x")).toDouble(), anchor.value(QStringLiteral("y")).toDouble()),
                          ui_kit::expansionFromString(anchor.value(QStringLiteral("placement")).toString())};
    return anchoredPopupRect(menu, window, QMarginsF(), maxWidth, contentHeight);
}

}  // namespace dorvo::chat

#include "dorvo/chat/sources/moc_source_button.cpp"
