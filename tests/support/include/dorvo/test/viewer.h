#pragma once

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QQuickView>

namespace dorvo::test {

/// Deletes the popups that are still open (action menus, modal sheets) while the page that owns
/// their entries is alive. Left to the view's teardown, the entries may go first and every menu
/// row's bindings then read a null entry and print TypeErrors on the way out.
inline void closeOpenPopups(QQuickView &view)
{
    const QList<QObject *> children = view.contentItem()->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
    for (QObject *child : children) {
        if (child->inherits("QQuickPopup"))
            delete child;
    }
}

}  // namespace dorvo::test
