#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace dorvo::forms {

/// One validation rule of a control: the error key it reports and the check itself.
struct Validator {
    /// Error key the rule reports when the value fails ("required", "email", "maxLength").
    QString key;
    /// Parameter shown with the error (the limit of "maxLength"); null for the others.
    QVariant parameter;
    /// True when the value passes the rule.
    std::function<bool(const QVariant &)> check;
};

/// Fails for no value and for a text that is empty after trimming.
Validator requiredValidator();
/// Fails for a non-empty text that is not an e-mail address; an empty value passes (pair it with
/// "required" when the field must be filled).
Validator emailValidator();
/// Fails for a text (or list) longer than `limit`.
Validator maxLengthValidator(int limit);

/// Reads a validator from its QML form: "required", "email", "maxLength:255" or
/// {"maxLength": 255}. Unknown specs give nothing.
std::optional<Validator> validatorFromSpec(const QVariant &rule);

/// Runs every validator over the value; returns error key → parameter for each failed rule.
QVariantMap validate(const std::vector<Validator> &validators, const QVariant &value);

}  // namespace dorvo::forms
