#pragma once

#include "dorvo/forms/validators.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace dorvo::forms {

/// One named value of a form with its validators, errors and touched state.
class FormControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Name under which the control sits in its form group.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// Current value; every change runs the validators.
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    /// Validators in their QML form: "required", "email", "maxLength:N" or {maxLength: N}.
    Q_PROPERTY(QVariantList validators READ validatorSpecs WRITE setValidatorSpecs NOTIFY validatorsChanged)
    /// Error key → parameter of every failed validator.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY statusChanged)
    /// Failed error keys in the order of the validators.
    Q_PROPERTY(QStringList errorKeys READ errorKeys NOTIFY statusChanged)
    /// True when no validator fails.
    Q_PROPERTY(bool valid READ valid NOTIFY statusChanged)
    /// True when a validator fails.
    Q_PROPERTY(bool invalid READ invalid NOTIFY statusChanged)
    /// True once the user left the field or a submit marked the form; errors show only then.
    Q_PROPERTY(bool touched READ touched WRITE setTouched NOTIFY touchedChanged)

public:
    /// Creates a control without validators and with a null value.
    explicit FormControl(QObject *parent = nullptr);

    /// The control's name inside its group.
    QString name() const { return m_name; }
    /// Renames the control.
    void setName(const QString &name);
    /// The current value.
    QVariant value() const { return m_value; }
    /// Sets the value (and revalidates) when it differs.
    void setValue(const QVariant &value);
    /// The validators as given from QML.
    QVariantList validatorSpecs() const { return m_specs; }
    /// Replaces the validators by their QML form.
    void setValidatorSpecs(const QVariantList &specs);
    /// Replaces the validators from C++.
    void setValidators(std::vector<Validator> validators);
    /// Error key → parameter of every failed validator.
    QVariantMap errors() const { return m_errors; }
    /// Failed error keys in validator order.
    QStringList errorKeys() const { return m_errorKeys; }
    /// True when no validator fails.
    bool valid() const { return m_errorKeys.isEmpty(); }
    /// True when a validator fails.
    bool invalid() const { return !valid(); }
    /// Whether the control counts as touched.
    bool touched() const { return m_touched; }
    /// Sets the touched state.
    void setTouched(bool touched);

    /// Marks the control as touched so its error messages appear.
    Q_INVOKABLE void markAsTouched() { setTouched(true); }
    /// Sets a new value and forgets the touched state.
    Q_INVOKABLE void reset(const QVariant &value = {});

signals:
    /// The name changed.
    void nameChanged();
    /// The value changed.
    void valueChanged();
    /// The validators changed.
    void validatorsChanged();
    /// The validation result changed.
    void statusChanged();
    /// The touched state changed.
    void touchedChanged();

private:
    void revalidate();

    QString m_name;
    QVariant m_value;
    QVariantList m_specs;
    std::vector<Validator> m_validators;
    QVariantMap m_errors;
    QStringList m_errorKeys;
    bool m_touched = false;
};

}  // namespace dorvo::forms
