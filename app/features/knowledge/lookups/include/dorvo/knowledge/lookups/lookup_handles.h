#pragma once

#include "dorvo/knowledge/lookups/resource_lookups.h"

#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::knowledge {

/// A view's hold on one resource's details; an empty id holds nothing (and lets go of the
/// resource held before).
class ResourceDetailsHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<ResourceDetailsNotifier, QString>) {
    Q_OBJECT
    QML_ELEMENT
    /// The resource's details, or null while the id is empty.
    Q_PROPERTY(dorvo::knowledge::ResourceDetailsNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The resource to look up.
    Q_PROPERTY(QString resourceId READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit ResourceDetailsHandle(QObject *parent = nullptr) : NotifierFamilyHandle(resourceDetailsProvider, parent) {}

protected:
    std::optional<Held> take(state::Container &container) override
    {
        if (key().isEmpty())
            return std::nullopt;
        return NotifierFamilyHandle::take(container);
    }
};

}  // namespace dorvo::knowledge
