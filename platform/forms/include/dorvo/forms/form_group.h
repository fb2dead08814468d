#pragma once

#include "dorvo/forms/form_control.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace dorvo::forms {

/// A form: named controls whose values and validity the group sums up.
class FormGroup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The controls, declared as children in QML.
    Q_PROPERTY(QQmlListProperty<dorvo::forms::FormControl> controls READ controlsProperty NOTIFY controlsChanged)
    /// Control name → value.
    Q_PROPERTY(QVariantMap value READ value NOTIFY changed)
    /// True when every control is valid.
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    /// True when a control is invalid.
    Q_PROPERTY(bool invalid READ invalid NOTIFY changed)
    Q_CLASSINFO("DefaultProperty", "controls")

public:
    /// Creates an empty group.
    explicit FormGroup(QObject *parent = nullptr);

    /// Adds a control (the group does not take ownership of a parented control).
    void addControl(FormControl *control);
    /// The controls in the order they were added.
    const QList<FormControl *> &controls() const { return m_controls; }
    /// The controls as a QML list.
    QQmlListProperty<FormControl> controlsProperty();
    /// Control name → value.
    QVariantMap value() const;
    /// True when every control is valid.
    bool valid() const;
    /// True when a control is invalid.
    bool invalid() const { return !valid(); }

    /// The control of that name, or null.
    Q_INVOKABLE dorvo::forms::FormControl *control(const QString &name) const;
    /// Marks every control as touched so that all validation messages appear.
    Q_INVOKABLE void markAllAsTouched();
    /// Sets the values of the named controls; unknown names are ignored.
    Q_INVOKABLE void patchValue(const QVariantMap &values);

signals:
    /// The list of controls changed.
    void controlsChanged();
    /// A value or the validity of a control changed.
    void changed();

private:
    static void appendControl(QQmlListProperty<FormControl> *list, FormControl *control);
    static qsizetype countControls(QQmlListProperty<FormControl> *list);
    static FormControl *controlAt(QQmlListProperty<FormControl> *list, qsizetype index);
    static void clearControls(QQmlListProperty<FormControl> *list);

    QList<FormControl *> m_controls;
};

}  // namespace dorvo::forms
