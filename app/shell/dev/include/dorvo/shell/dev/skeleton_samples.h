#pragma once

#include <dorvo/api/model/company.h>

#include <QString>

#include <vector>

namespace dorvo::shell {

/// A knowledge base as its loading skeleton draws it: the personal space and the teamspaces.
struct SkeletonKnowledgeBase {
    api::SpaceDto personalSpace;
    std::vector<api::SpaceDto> teamspaces;
};

/// A row of the knowledge-base tree as its loading skeleton draws it.
struct SkeletonTreeNode {
    QString id;
    QString name;
    /// The folder icon's code point in the icon font.
    int iconCode = 0;
    int depth = 0;
    bool expanded = false;
    bool selected = false;
    bool loading = false;
};

/// Fixed placeholder values that loading skeletons draw, blurred, while the real data load.
class SkeletonSamples {
public:
    /// The sample user: "user-id-123", an active user with the role USER and no spaces or groups.
    static const api::UserDto &user();
    /// The sample space "Example Space": TEAM, EDIT, owned by the sample user, nobody else invited.
    static const api::SpaceDto &space();
    /// The sample space as the personal space and three of it as the teamspaces.
    static const SkeletonKnowledgeBase &knowledgeBase();
    /// A collapsed, unselected, idle folder node at `depth`.
    static SkeletonTreeNode treeNode(int depth);
};

}  // namespace dorvo::shell
