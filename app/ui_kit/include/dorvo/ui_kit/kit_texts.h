#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace dorvo::ui_kit {

/// The few texts the kit shows itself. English by default; the app's texts object replaces them
/// (`setTexts` with a key → text map) when the language changes.
class KitTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Key → text; every key of `defaults()` is present.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    /// Creates the texts with their English defaults.
    explicit KitTexts(QObject *parent = nullptr);

    /// The English texts, by key.
    static QVariantMap defaults();
    /// All texts, by key.
    QVariantMap texts() const { return m_texts; }
    /// Replaces the texts of the given keys (unknown keys are kept, missing ones keep their text).
    Q_INVOKABLE void setTexts(const QVariantMap &texts);
    /// The text of a key, or the key itself when it has none.
    Q_INVOKABLE QString text(const QString &key) const;

signals:
    /// A text changed.
    void textsChanged();

private:
    QVariantMap m_texts;
};

}  // namespace dorvo::ui_kit
