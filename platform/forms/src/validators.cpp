/*
 * Builds validators as key, parameter and check, and runs them over a value. validatorFromSpec
 * turns QML specs into the same objects the factory functions return, and validate collects the
 * failures. The checks keep no changing state, so repeating one on the same value gives the same
 * answer.
 */
#include "validators.h"

#include <QRegularExpression>

namespace dorvo::forms {

namespace {

bool isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().isEmpty();
    if (value.canConvert<QVariantList>() && value.typeId() == QMetaType::QVariantList)
        return value.toList().isEmpty();
    // Numbers and booleans count as filled, so 0 and false satisfy "required".
    return false;
}

}  // namespace

Validator requiredValidator()
{
    return {QStringLiteral("required"), {}, [](const QVariant &v) { return !isEmptyValue(v); }};
}

Validator emailValidator()
{
    return {QStringLiteral("email"), {}, [](const QVariant &v) {
                // The same shape the forms library accepts: local part, "@", dotted domain.
                static const QRegularExpression pattern(QStringLiteral(
                    R"(^(?=.{1,254}$)(?=.{1,64}@)[-!#$%&'*+/0-9=?A-Z^_`a-z{|}~]+(\.[-!#$%&'*+/0-9=?A-Z^_`a-z{|}~]+)*@[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$)"));
                const QString text = v.toString();
                return text.isEmpty() || pattern.match(text).hasMatch();
            }};
}

Validator maxLengthValidator(int limit)
{
    return {QStringLiteral("maxLength"), limit, [limit](const QVariant &v) {
                if (v.typeId() == QMetaType::QVariantList)
                    return v.toList().size() <= limit;
                // Counts UTF-16 units, limit included; a number is measured by its text, so 12345
                // has length 5.
                return v.toString().size() <= limit;
            }};
}

std::optional<Validator> validatorFromSpec(const QVariant &rule)
{
    if (rule.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = rule.toMap();
        if (map.contains(QStringLiteral("maxLength")))
            return maxLengthValidator(map.value(QStringLiteral("maxLength")).toInt());
        return std::nullopt;
    }
    const QString text = rule.toString();
    if (text == QLatin1String("required"))
        return requiredValidator();
    if (text == QLatin1String("email"))
        return emailValidator();
    if (text.startsWith(QLatin1String("maxLength:"))) {
        bool ok = false;
        // Skips the 10 characters of "maxLength:", so "maxLength:255" yields 255, while
        // "maxLength:abc" leaves ok false and gives nothing.
        const int limit = text.mid(10).toInt(&ok);
        if (ok)
            return maxLengthValidator(limit);
    }
    return std::nullopt;
}

QVariantMap validate(const std::vector<Validator> &validators, const QVariant &value)
{
    QVariantMap errors;
    for (const auto &validator : validators) {
        // A rule without a parameter is stored as true, as in {"required": true}; of two failures
        // with the same key, the later overwrites the earlier.
        if (!validator.check(value))
            errors.insert(validator.key, validator.parameter.isValid() ? validator.parameter : QVariant(true));
    }
    return errors;
}

}  // namespace dorvo::forms
