#pragma once

#include <QQuickItem>
#include <QString>

namespace dorvo::test {

enum class ItemState { Any, Shown };

/// The first item called `name` in the visual tree under `root`, depth first, or nullptr. With
/// `Shown`, only an item that is shown counts (Qt Quick's visibility takes its ancestors'), so
/// hidden branches are not searched.
inline QQuickItem *findItem(QQuickItem *root, const QString &name, ItemState state = ItemState::Any)
{
    if (!root || (state == ItemState::Shown && !root->isVisible()))
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name, state))
            return found;
    }
    return nullptr;
}

}  // namespace dorvo::test
