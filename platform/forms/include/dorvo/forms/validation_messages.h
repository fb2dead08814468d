#pragma once

#include "dorvo/forms/form_control.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace dorvo::forms {

/// The text a field shows for its control: empty unless the control is invalid and touched; the
/// first failed key that has a message in the field's own messages, else in the app-wide ones.
/// A message may be a text or a function of the error's parameter (QML only).
QString validationText(const QStringList &errorKeys, bool touched, const QVariantMap &fieldMessages,
                       const QVariantMap &appMessages);

/// The application-wide validation messages (installed once by the root view) and the lookup
/// the fields use.
class ValidationMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Error key → text used when a field has no message of its own for that key.
    Q_PROPERTY(QVariantMap appMessages READ appMessages WRITE setAppMessages NOTIFY appMessagesChanged)

public:
    /// Creates the lookup with no app-wide messages.
    explicit ValidationMessages(QObject *parent = nullptr);

    /// The app-wide messages.
    QVariantMap appMessages() const { return m_appMessages; }
    /// Replaces the app-wide messages.
    void setAppMessages(const QVariantMap &messages);

    /// The text to show under a field bound to `control` with the field's own `fieldMessages`.
    Q_INVOKABLE QString errorText(dorvo::forms::FormControl *control, const QVariantMap &fieldMessages) const;

signals:
    /// The app-wide messages changed.
    void appMessagesChanged();

private:
    QVariantMap m_appMessages;
};

}  // namespace dorvo::forms
