#pragma once

#include <dorvo/api/model/company.h>
#include <dorvo/api/model/resources.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>
#include <vector>

namespace dorvo::knowledge {

/// What a resource picker lists and lets the user pick.
enum class KbExplorerScope { all, onlyContainers, onlyFiles };
/// "KbExplorerScope." followed by the value's name.
QString toString(KbExplorerScope scope);
/// Reads "all", "onlyContainers" or "onlyFiles" (anything else is all).
KbExplorerScope explorerScopeFromName(const QString &name);
/// The resource types the children request asks for: FOLDER, FILE, or none for every type.
std::optional<std::vector<std::string>> typeInOf(KbExplorerScope scope);

/// Left indent of a tree row of `depth` in a picker `width` wide (unbounded when not finite): 14
/// per level until 40 % of the width is used, 6 per level beyond.
double treeRowIndent(int depth, double width);

/// The picker's layout rules for views.
class PickerRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    /// treeRowIndent for views.
    Q_INVOKABLE double rowIndent(int depth, double width) const { return treeRowIndent(depth, width); }
};

/// One listed child: a file or a folder.
using ResourceDto = std::variant<api::ResourceFileDto, api::ResourceFolderDto>;
/// True for a file that is waiting, being processed or failed to index.
bool notFullyIndexed(const ResourceDto &resource);

/// The children of one parent as a picker pages through them.
struct ExplorerPageModel {
    std::vector<ResourceDto> items;
    std::optional<std::string> nextPageToken;
    bool hasReachedMax = true;
    bool isLoadingMore = false;
    bool operator==(const ExplorerPageModel &) const = default;
};

/// Which children: the parent's id and the picker's scope.
struct ExplorerPageKey {
    QString parentId;
    KbExplorerScope scope = KbExplorerScope::all;
    bool operator==(const ExplorerPageKey &) const = default;
};
inline size_t qHash(const ExplorerPageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.parentId, static_cast<int>(key.scope));
}

/// The children of one parent for a picker, by name, 10 per page: the first page on build, the
/// next ones on loadMore. A failed next page is dropped silently (its "Show more" comes back).
class ResourceExplorerPageNotifier
    : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<ExplorerPageModel>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ResourceExplorerPageHandle")
    /// The children as {id, name, isFolder, notFullyIndexed}.
    Q_PROPERTY(QVariantList items READ items NOTIFY stateChanged)
    /// True when no further page will be requested.
    Q_PROPERTY(bool hasReachedMax READ hasReachedMax NOTIFY stateChanged)
    /// True while the next page is on its way.
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY stateChanged)

public:
    explicit ResourceExplorerPageNotifier(ExplorerPageKey key) : m_key(std::move(key)) {}

    QVariantList items() const;
    bool hasReachedMax() const;
    bool isLoadingMore() const;

    /// Appends the next page; nothing while one is on its way, at the end, or before the first.
    QCoro::Task<void> loadMore();
    /// loadMore for views.
    Q_INVOKABLE void requestMore();

protected:
    QCoro::Task<ExplorerPageModel> load(state::Ref ref) override;

private:
    ExplorerPageKey m_key;
    http::RequestScope m_scope;
};

/// The children of each (parent, scope).
extern const state::NotifierProviderFamily<ResourceExplorerPageNotifier, ExplorerPageKey> resourceExplorerPageProvider;

/// The personal space (by its id) and the teamspaces, as the picker's roots.
struct FullKnowledgeBase {
    QString privateSpaceId;
    std::vector<api::SpaceDto> spaces;
    bool operator==(const FullKnowledgeBase &) const = default;
};

/// The picker's roots: the personal space of the session and the teamspaces, loaded again
/// whenever either changes.
class FullKnowledgeBaseNotifier
    : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<std::optional<FullKnowledgeBase>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through FullKnowledgeBaseHandle")
    /// The roots as {id, name, isPrivate, belowEdit}: the personal space first.
    Q_PROPERTY(QVariantList roots READ roots NOTIFY stateChanged)

public:
    QVariantList roots() const;
    /// Loads the teamspaces again (and so the roots).
    Q_INVOKABLE void refreshSpaces();

protected:
    QCoro::Task<std::optional<FullKnowledgeBase>> load(state::Ref ref) override;
};

/// The picker's roots.
extern const state::NotifierProvider<FullKnowledgeBaseNotifier> fullKnowledgeBaseProvider;

/// A view's hold on the picker's roots.
class FullKnowledgeBaseHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<FullKnowledgeBaseNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The roots.
    Q_PROPERTY(dorvo::knowledge::FullKnowledgeBaseNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit FullKnowledgeBaseHandle(QObject *parent = nullptr) : NotifierHandle(fullKnowledgeBaseProvider, parent) {}
};

/// A view's hold on the children of one parent; an empty parent holds nothing.
class ResourceExplorerPageHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase,
                            state::NotifierFamilyHandle<ResourceExplorerPageNotifier, ExplorerPageKey>) {
    Q_OBJECT
    QML_ELEMENT
    /// The children.
    Q_PROPERTY(dorvo::knowledge::ResourceExplorerPageNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The parent's id.
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId NOTIFY keyChanged)
    /// "all", "onlyContainers" or "onlyFiles".
    Q_PROPERTY(QString scope READ scopeName WRITE setScopeName NOTIFY keyChanged)

public:
    explicit ResourceExplorerPageHandle(QObject *parent = nullptr)
        : NotifierFamilyHandle(resourceExplorerPageProvider, parent)
    {
    }
    QString parentId() const { return key().parentId; }
    void setParentId(const QString &parentId) { setKey(ExplorerPageKey{parentId, key().scope}); }
    QString scopeName() const;
    void setScopeName(const QString &name) { setKey(ExplorerPageKey{key().parentId, explorerScopeFromName(name)}); }

protected:
    std::optional<Held> take(state::Container &container) override
    {
        if (key().parentId.isEmpty())
            return std::nullopt;
        return NotifierFamilyHandle::take(container);
    }
};

}  // namespace dorvo::knowledge
