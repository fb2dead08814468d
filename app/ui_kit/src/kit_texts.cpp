/*
 * Keeps the kit's texts by key, starting from English defaults that the application can override
 * in part or in full. Views are told only when a text really changes.
 */
#include "kit_texts.h"

namespace dorvo::ui_kit {

KitTexts::KitTexts(QObject *parent) : QObject(parent), m_texts(defaults()) {}

QVariantMap KitTexts::defaults()
{
    return {
        {QStringLiteral("cancel"), QStringLiteral("Cancel")},
        {QStringLiteral("confirm"), QStringLiteral("Confirm")},
        {QStringLiteral("delete"), QStringLiteral("Delete")},
        {QStringLiteral("back"), QStringLiteral("Back")},
        {QStringLiteral("close"), QStringLiteral("Close")},
        {QStringLiteral("actions"), QStringLiteral("Actions")},
        {QStringLiteral("saveChanges"), QStringLiteral("Save changes")},
        {QStringLiteral("empty"), QStringLiteral("Empty")},
        {QStringLiteral("validationRequired"), QStringLiteral("This field is required")},
        {QStringLiteral("validationMaxLength"), QStringLiteral("Maximum length has been reached")},
        {QStringLiteral("validationEmail"), QStringLiteral("Invalid email address")},
        {QStringLiteral("loadFailed"),
         QStringLiteral("Could not load.\nCheck your internet connection or update the app.")},
        {QStringLiteral("noInternet"), QStringLiteral("No Internet Connection")},
    };
}

void KitTexts::setTexts(const QVariantMap &texts)
{
    // Merged over the present texts, not over the defaults: setting confirm to "OK" and later only
    // cancel leaves "OK" in place. A key can thus be changed but not removed.
    QVariantMap merged = m_texts;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        merged.insert(it.key(), it.value());
    if (merged == m_texts)
        return;
    m_texts = merged;
    emit textsChanged();
}

QString KitTexts::text(const QString &key) const
{
    // The key doubles as the fallback, so an unknown "foo" shows as "foo" rather than as a blank.
    return m_texts.value(key, key).toString();
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_kit_texts.cpp"
