/*
 * Stores text and number preferences in an INI file and serves them over a method channel. handle
 * checks the call, changes the settings and leaves the answer to finishWrite, which forces the
 * change to disk first. Each key lives in one of two groups, text or number, and readAll merges
 * both into one map.
 */
#include "dorvo/plugins/preferences_plugin.h"

#include <QStandardPaths>

namespace dorvo::plugins {

namespace {

// INI files keep no types: each kind of value lives in a group of its own, so that a number
// comes back as a number and a text that looks like one stays text.
const QString kTextGroup = QStringLiteral("text");
const QString kNumberGroup = QStringLiteral("number");

// Returns a pointer into the arguments, valid only as long as they are. Null covers every bad case
// alike: arguments that are no map, a missing key, one that is not text, or an empty one.
const QString *keyOf(const engine::EncodableValue &arguments)
{
    const auto *map = arguments.getIf<engine::EncodableMap>();
    const engine::EncodableValue *key = map ? map->find("key") : nullptr;
    const QString *text = key ? key->getIf<QString>() : nullptr;
    return text && !text->isEmpty() ? text : nullptr;
}

const engine::EncodableValue *valueOf(const engine::EncodableValue &arguments)
{
    const auto *map = arguments.getIf<engine::EncodableMap>();
    return map ? map->find("value") : nullptr;
}

}  // namespace

void PreferencesPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<PreferencesPlugin>(registrar->messenger(), defaultFilePath()));
}

QString PreferencesPlugin::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/dorvo/preferences.ini");
}

PreferencesPlugin::PreferencesPlugin(engine::BinaryMessenger *messenger, const QString &filePath)
    : m_messenger(messenger), m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    engine::MethodChannel(messenger, QString::fromLatin1(kChannel))
        .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResult &result) {
            handle(call, result);
        });
}

PreferencesPlugin::~PreferencesPlugin()
{
    // The handler captured this and uses m_settings, so it must be gone before the plugin is.
    if (m_messenger)
        engine::MethodChannel(m_messenger, QString::fromLatin1(kChannel)).setMethodCallHandler({});
}

void PreferencesPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    if (call.method == QLatin1String("getAll")) {
        result.success(readAll());
        return;
    }
    // Unknown methods are turned away before the key check, so they get notImplemented even when
    // they carry no key.
    if (call.method != QLatin1String("setString") && call.method != QLatin1String("setDouble") &&
        call.method != QLatin1String("remove")) {
        result.notImplemented();
        return;
    }
    const QString *key = keyOf(call.arguments);
    if (!key) {
        result.error(QStringLiteral("invalid-arguments"), call.method + QStringLiteral(" needs a non-empty \"key\""));
        return;
    }
    // May be null here; remove needs no value, and the two setters check for it themselves.
    const engine::EncodableValue *value = valueOf(call.arguments);
    if (call.method == QLatin1String("setString")) {
        const QString *text = value ? value->getIf<QString>() : nullptr;
        if (!text) {
            result.error(QStringLiteral("invalid-arguments"), QStringLiteral("setString needs a text \"value\""));
            return;
        }
        // Clears the key's other kind first. After setDouble "size" 2 and then setString "size"
        // "big", a leftover number would overwrite the text in readAll, which reads numbers last.
        m_settings->remove(kNumberGroup + QLatin1Char('/') + *key);
        m_settings->setValue(kTextGroup + QLatin1Char('/') + *key, *text);
    } else if (call.method == QLatin1String("setDouble")) {
        const double *number = value ? value->getIf<double>() : nullptr;
        if (!number) {
            result.error(QStringLiteral("invalid-arguments"), QStringLiteral("setDouble needs a number \"value\""));
            return;
        }
        m_settings->remove(kTextGroup + QLatin1Char('/') + *key);
        // 17 significant digits read back as the same double.
        m_settings->setValue(kNumberGroup + QLatin1Char('/') + *key, QString::number(*number, 'g', 17));
    } else {
        // The kind stored is not known here, so both groups are cleared. Removing an absent key
        // does nothing and is still answered with true.
        m_settings->remove(kTextGroup + QLatin1Char('/') + *key);
        m_settings->remove(kNumberGroup + QLatin1Char('/') + *key);
    }
    finishWrite(result);
}

engine::EncodableMap PreferencesPlugin::readAll()
{
    // Another process (or the user) may have changed the file since it was last read.
    m_settings->sync();
    engine::EncodableMap values;
    // Inside a group the keys are relative, so "text/size" is listed as "size". Each beginGroup
    // needs its endGroup, or later writes would land inside the group that was left open.
    m_settings->beginGroup(kTextGroup);
    for (const QString &key : m_settings->allKeys())
        values.insert(key, m_settings->value(key).toString());
    m_settings->endGroup();
    m_settings->beginGroup(kNumberGroup);
    for (const QString &key : m_settings->allKeys()) {
        bool ok = false;
        const double number = m_settings->value(key).toString().toDouble(&ok);
        // An entry that does not parse as a number, perhaps after a hand edit, is left out of the
        // answer.
        if (ok)
            values.insert(key, number);
    }
    m_settings->endGroup();
    return values;
}

void PreferencesPlugin::finishWrite(const engine::MethodResult &result)
{
    // setValue and remove may only change memory, so sync is needed to write the file now and to
    // bring status up to date before the caller is told of success.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        result.error(QStringLiteral("write-failed"),
                     QStringLiteral("could not write the preferences file ") + m_settings->fileName());
        return;
    }
    result.success(true);
}

}  // namespace dorvo::plugins
