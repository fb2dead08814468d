#pragma once

#include "dorvo/shell/app_localizations.h"
#include "dorvo/shell/app_texts.h"

#include <dorvo/state/notifier.h>

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <stdexcept>

QT_BEGIN_NAMESPACE
class QQmlEngine;
QT_END_NAMESPACE

namespace dorvo::shell {

/// Asked for texts of a language the client does not have.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The supported languages, in order of preference: "de", "en".
const QStringList &supportedLanguages();
/// Whether texts exist for the language code (deprecated codes read as their current ones).
bool isSupportedLanguage(const QString &languageCode);
/// New texts for the language code (deprecated codes read as their current ones); throws
/// UnsupportedLocaleError for any language other than "de" and "en".
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString &languageCode);

/// Holds the texts of the language setting for code that runs without a view, and the same texts
/// for views (`texts`). It follows every change of the setting "language".
class CurrentTextsNotifier : public state::NotifierBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("CurrentTextsNotifier comes from currentTextsProvider")
    /// The texts of the current language, for views.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)

public:
    /// Starts with German texts until its first build reads the setting.
    explicit CurrentTextsNotifier(QObject *parent = nullptr);

    /// The texts of the current language.
    std::shared_ptr<const AppLocalizations> localizations() const { return m_localizations; }
    /// The same texts as a view sees them.
    AppTexts *texts() const { return m_texts; }

protected:
    void onBuild() override;

private:
    std::shared_ptr<const AppLocalizations> m_localizations;
    AppTexts *m_texts;
};

/// The current texts; lives for the whole run.
extern const state::NotifierProvider<CurrentTextsNotifier> currentTextsProvider;

/// The UI kit's own texts (KitTexts keys) in the language of `texts`.
QVariantMap kitTextsOf(const AppLocalizations &texts);
/// The app-wide form validation messages (validator error key → text) in the language of `texts`.
QVariantMap validationMessagesOf(const AppLocalizations &texts);
/// Gives the UI kit's texts and the app-wide validation messages of `engine` the texts of
/// `notifier`, now and after every change of language, while both live.
void connectTextsToQml(QQmlEngine &engine, CurrentTextsNotifier &notifier);
/// Gives the UI kit's texts and the app-wide validation messages of `engine` the given texts once.
void applyTextsToQml(QQmlEngine &engine, const AppLocalizations &texts);

}  // namespace dorvo::shell
