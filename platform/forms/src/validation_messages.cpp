#include "validation_messages.h"

namespace dorvo::forms {

QString validationText(const QStringList &errorKeys, bool touched, const QVariantMap &fieldMessages,
                       const QVariantMap &appMessages)
{
    if (!touched)
        return {};
    // A field with messages of its own uses only those, and falls back to the app-wide ones per key.
    for (const QString &key : errorKeys) {
        if (fieldMessages.contains(key))
            return fieldMessages.value(key).toString();
        if (appMessages.contains(key))
            return appMessages.value(key).toString();
    }
    // An invalid field without any message still shows that it is invalid.
    return errorKeys.isEmpty() ? QString() : errorKeys.first();
}

ValidationMessages::ValidationMessages(QObject *parent) : QObject(parent) {}

void ValidationMessages::setAppMessages(const QVariantMap &messages)
{
    if (m_appMessages == messages)
        return;
    m_appMessages = messages;
    emit appMessagesChanged();
}

QString ValidationMessages::errorText(FormControl *control, const QVariantMap &fieldMessages) const
{
    if (!control)
        return {};
    return validationText(control->errorKeys(), control->touched(), fieldMessages, m_appMessages);
}

}  // namespace dorvo::forms

#include "dorvo/forms/moc_validation_messages.cpp"
