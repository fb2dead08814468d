/*
 * Holds one field's value and keeps its errors in step with it. Changing the value or the
 * validators leads to revalidate(), which emits statusChanged only when the outcome differs.
 * Touched is separate state that no check reads or alters.
 */
#include "form_control.h"

namespace dorvo::forms {

FormControl::FormControl(QObject *parent) : QObject(parent) {}

void FormControl::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void FormControl::setValue(const QVariant &value)
{
    // QVariant equality treats int 5 and double 5.0 as equal, so the type is compared too and that
    // switch counts as a change.
    if (m_value == value && m_value.typeId() == value.typeId())
        return;
    m_value = value;
    emit valueChanged();
    revalidate();
}

void FormControl::setValidatorSpecs(const QVariantList &specs)
{
    m_specs = specs;
    std::vector<Validator> validators;
    for (const QVariant &rule : specs) {
        if (auto validator = validatorFromSpec(rule))
            validators.push_back(std::move(*validator));
        else
            qWarning("FormControl %s: unknown validator %s", qPrintable(m_name),
                     qPrintable(rule.toString()));
    }
    m_validators = std::move(validators);
    emit validatorsChanged();
    revalidate();
}

void FormControl::setValidators(std::vector<Validator> validators)
{
    m_validators = std::move(validators);
    emit validatorsChanged();
    revalidate();
}

void FormControl::setTouched(bool touched)
{
    if (m_touched == touched)
        return;
    m_touched = touched;
    emit touchedChanged();
}

void FormControl::reset(const QVariant &value)
{
    setValue(value);
    setTouched(false);
}

void FormControl::revalidate()
{
    // The error map sorts by key, so this list keeps validator order. Both are compared below:
    // with "abcdef", going from maxLength:5 to maxLength:3 leaves the keys equal but changes the
    // parameter.
    QStringList keys;
    for (const auto &validator : m_validators) {
        if (!validator.check(m_value))
            keys.append(validator.key);
    }
    QVariantMap errors = validate(m_validators, m_value);
    if (keys == m_errorKeys && errors == m_errors)
        return;
    m_errorKeys = keys;
    m_errors = errors;
    emit statusChanged();
}

}  // namespace dorvo::forms

#include "dorvo/forms/moc_form_control.cpp"
