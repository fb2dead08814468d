/*
 * Supplies the client's texts in German or English and keeps C++ code, views and the QML
 * singletons on the same language. CurrentTextsNotifier watches the language setting, swaps its
 * texts object when the language differs and passes the new one to AppTexts. The change signal of
 * AppTexts then drives the handler set up by connectTextsToQml, which copies the texts into the UI
 * kit and form validation singletons of one engine.
 */
#include "dorvo/shell/texts.h"

#include "dorvo/shell/app_settings.h"
#include "dorvo/shell/language_codes.h"

#include <dorvo/forms/validation_messages.h>
#include <dorvo/ui_kit/kit_texts.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace dorvo::shell {

const QStringList &supportedLanguages()
{
    // The order matters: callers take the first entry as the default language. Being static, the
    // list can be returned by reference.
    static const QStringList languages = {QStringLiteral("de"), QStringLiteral("en")};
    return languages;
}

bool isSupportedLanguage(const QString &languageCode)
{
    return supportedLanguages().contains(canonicalLanguageCode(languageCode));
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString &languageCode)
{
    const QString language = canonicalLanguageCode(languageCode);
    if (language == QLatin1String("de"))
        return std::make_shared<AppLocalizationsDe>();
    if (language == QLatin1String("en"))
        return std::make_shared<AppLocalizationsEn>();
    // The message quotes the code as the caller passed it, not its canonical form.
    throw UnsupportedLocaleError("AppLocalizations.delegate failed to load unsupported locale \"" +
                                 languageCode.toStdString() +
                                 "\". This is likely an issue with the texts of the client; please report it "
                                 "together with the steps that led to it.");
}

CurrentTextsNotifier::CurrentTextsNotifier(QObject *parent)
    : state::NotifierBase(parent),
      m_localizations(lookupAppLocalizations(supportedLanguages().first())),
      m_texts(new AppTexts(m_localizations, this))
{
}

void CurrentTextsNotifier::onBuild()
{
    // The selector narrows the watch to the language name, leaving other settings such as the
    // theme mode out of it.
    const QString language =
        ref().watch(appSettingsProvider, [](AppSettings *const &settings) { return settings->localeName(); });
    // With the setting at "de", the first build stops here, because the constructor already loaded
    // German.
    if (language == m_localizations->localeName())
        return;
    // Replaced before AppTexts is told, because the handler from connectTextsToQml reads
    // localizations() and would otherwise copy the previous language into QML. If the lookup
    // throws, the old texts stay in place.
    m_localizations = lookupAppLocalizations(language);
    m_texts->setLocalizations(m_localizations);
    emit stateChanged();
}

const state::NotifierProvider<CurrentTextsNotifier> currentTextsProvider(
    QStringLiteral("currentTextsProvider"), [](state::Ref) { return std::make_unique<CurrentTextsNotifier>(); },
    state::Lifetime::KeepAlive);

QVariantMap kitTextsOf(const AppLocalizations &texts)
{
    // The keys are the names the kit looks up and need not match the method names: "delete" comes
    // from deleteAction(), as delete is a reserved word in C++.
    return {
        {QStringLiteral("cancel"), texts.cancel()},
        {QStringLiteral("confirm"), texts.confirm()},
        {QStringLiteral("delete"), texts.deleteAction()},
        {QStringLiteral("back"), texts.back()},
        {QStringLiteral("close"), texts.close()},
        {QStringLiteral("actions"), texts.actions()},
        {QStringLiteral("saveChanges"), texts.saveChanges()},
        {QStringLiteral("empty"), texts.empty()},
        {QStringLiteral("validationRequired"), texts.validationRequired()},
        {QStringLiteral("validationMaxLength"), texts.validationMaxLength()},
        {QStringLiteral("validationEmail"), texts.validationEmail()},
        {QStringLiteral("loadFailed"), texts.loadFailed()},
        {QStringLiteral("noInternet"), texts.noInternet()},
    };
}

QVariantMap validationMessagesOf(const AppLocalizations &texts)
{
    // The root view's fallback: only "required" is app-wide; fields bring their other messages.
    return {{QStringLiteral("required"), texts.required()}};
}

namespace {

// Finds a QML singleton by module and name, importing the module if its types are not registered
// yet. Returns null when the type is still unknown afterwards, and the callers then skip that
// singleton.
template <typename T>
T *singletonOf(QQmlEngine &engine, const char *uri, const char *name)
{
    int id = qmlTypeId(uri, 1, 0, name);
    if (id < 0) {
        // A static module registers its types on its first import.
        QQmlComponent importer(&engine);
        importer.setData(QByteArray("import ") + uri + " 1.0\nimport QtQml\nQtObject {}\n", QUrl());
        // The object is needed only for the side effect of its import. A failed creation gives
        // null, which delete accepts.
        delete importer.create();
        id = qmlTypeId(uri, 1, 0, name);
    }
    return id < 0 ? nullptr : engine.singletonInstance<T *>(id);
}

}  // namespace

void applyTextsToQml(QQmlEngine &engine, const AppLocalizations &texts)
{
    if (auto *kit = singletonOf<ui_kit::KitTexts>(engine, "Dorvo.UiKit.Base", "KitTexts"))
        kit->setTexts(kitTextsOf(texts));
    if (auto *messages = singletonOf<forms::ValidationMessages>(engine, "Dorvo.Forms", "ValidationMessages"))
        messages->setAppMessages(validationMessagesOf(texts));
}

void connectTextsToQml(QQmlEngine &engine, CurrentTextsNotifier &notifier)
{
    // The signal reports only later changes, so the current language has to be applied once by
    // hand.
    applyTextsToQml(engine, *notifier.localizations());
    QPointer<QQmlEngine> target(&engine);
    QPointer<CurrentTextsNotifier> source(&notifier);
    // With the engine as context object, Qt drops the connection when the engine is destroyed. The
    // texts are fetched again at each change, so the handler never holds on to an outdated
    // language.
    QObject::connect(notifier.texts(), &AppTexts::textsChanged, &engine, [target, source] {
        if (target && source)
            applyTextsToQml(*target, *source->localizations());
    });
}

}  // namespace dorvo::shell

#include "dorvo/shell/moc_texts.cpp"
