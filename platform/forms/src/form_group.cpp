/*
 * Sums up a set of controls by asking them afresh on each read, so no value or validity is cached
 * here. addControl ties a control's signals to changed, which tells bindings to read again. The
 * static functions let QML work on the same list, and appending there also goes through
 * addControl.
 */
#include "form_group.h"

#include <algorithm>

namespace dorvo::forms {

FormGroup::FormGroup(QObject *parent) : QObject(parent) {}

void FormGroup::addControl(FormControl *control)
{
    // Refusing duplicates keeps a control's signals from being connected twice.
    if (!control || m_controls.contains(control))
        return;
    // An orphan is adopted and dies with the group; a parented control stays with its owner.
    if (!control->parent())
        control->setParent(this);
    m_controls.append(control);
    connect(control, &FormControl::valueChanged, this, &FormGroup::changed);
    connect(control, &FormControl::statusChanged, this, &FormGroup::changed);
    // When destroyed fires, the FormControl part is already gone, so the pointer is only compared,
    // never dereferenced.
    connect(control, &QObject::destroyed, this, [this, control] {
        m_controls.removeAll(control);
        emit controlsChanged();
        emit changed();
    });
    emit controlsChanged();
    emit changed();
}

QQmlListProperty<FormControl> FormGroup::controlsProperty()
{
    return {this, nullptr, &FormGroup::appendControl, &FormGroup::countControls,
            &FormGroup::controlAt, &FormGroup::clearControls};
}

QVariantMap FormGroup::value() const
{
    QVariantMap map;
    // When names repeat, the later control's value wins, whereas control() finds the first.
    for (const FormControl *control : m_controls)
        map.insert(control->name(), control->value());
    return map;
}

bool FormGroup::valid() const
{
    return std::all_of(m_controls.begin(), m_controls.end(),
                       [](const FormControl *c) { return c->valid(); });
}

FormControl *FormGroup::control(const QString &name) const
{
    for (FormControl *control : m_controls) {
        if (control->name() == name)
            return control;
    }
    return nullptr;
}

void FormGroup::markAllAsTouched()
{
    for (FormControl *control : m_controls)
        control->markAsTouched();
}

void FormGroup::patchValue(const QVariantMap &values)
{
    // Each value that differs emits changed on its own, so listeners can see a half-patched form.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (FormControl *c = control(it.key()))
            c->setValue(it.value());
    }
}

void FormGroup::appendControl(QQmlListProperty<FormControl> *list, FormControl *control)
{
    static_cast<FormGroup *>(list->object)->addControl(control);
}

qsizetype FormGroup::countControls(QQmlListProperty<FormControl> *list)
{
    return static_cast<FormGroup *>(list->object)->m_controls.size();
}

FormControl *FormGroup::controlAt(QQmlListProperty<FormControl> *list, qsizetype index)
{
    return static_cast<FormGroup *>(list->object)->m_controls.value(index);
}

void FormGroup::clearControls(QQmlListProperty<FormControl> *list)
{
    auto *group = static_cast<FormGroup *>(list->object);
    // Cleared controls are not deleted. Dropping their connections stops them reporting here and
    // lets them be added again without double signals.
    for (FormControl *control : group->m_controls)
        QObject::disconnect(control, nullptr, group, nullptr);
    group->m_controls.clear();
    emit group->controlsChanged();
    emit group->changed();
}

}  // namespace dorvo::forms

#include "dorvo/forms/moc_form_group.cpp"
