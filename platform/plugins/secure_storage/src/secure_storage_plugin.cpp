/*
 * Serves the read, write and delete calls of one method channel against a keychain backend, one
 * request at a time in order of arrival. A valid call is copied into a queue, startNext hands the
 * front request to the backend, and finish answers it and starts the next. If the keyring is
 * unavailable before it has ever answered, the plugin switches to an in-memory map for the rest of
 * the run. The queue, the running flag and that map are shared by these methods.
 */
#include "dorvo/plugins/secure_storage_plugin.h"

#include <QLoggingCategory>

namespace dorvo::plugins {

Q_LOGGING_CATEGORY(lcSecureStorage, "dorvo.plugins.secure_storage")

namespace {

// The returned pointer points into the arguments, so callers copy the text before the call ends.
// Null covers three cases alike: no map, no such name, or a value that is not text.
const QString *textArgument(const engine::EncodableValue &arguments, const char *name)
{
    const auto *map = arguments.getIf<engine::EncodableMap>();
    const engine::EncodableValue *value = map ? map->find(name) : nullptr;
    return value ? value->getIf<QString>() : nullptr;
}

}  // namespace

// A variable that is unset or holds just blanks falls back to the built-in service name.
void SecureStoragePlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    const QString service = qEnvironmentVariable(kServiceVariable).trimmed();
    registrar->addPlugin(std::make_unique<SecureStoragePlugin>(
        registrar->messenger(), createQtKeychainBackend(service.isEmpty() ? QString::fromLatin1(kService) : service)));
}

SecureStoragePlugin::SecureStoragePlugin(engine::BinaryMessenger *messenger, std::unique_ptr<KeychainBackend> backend)
    : m_messenger(messenger), m_backend(std::move(backend))
{
    engine::MethodChannel(messenger, QString::fromLatin1(kChannel))
        .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResult &result) {
            handle(call, result);
        });
}

SecureStoragePlugin::~SecureStoragePlugin()
{
    *m_alive = false;
    if (m_messenger)
        engine::MethodChannel(m_messenger, QString::fromLatin1(kChannel)).setMethodCallHandler({});
}

void SecureStoragePlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    Kind kind;
    if (call.method == QLatin1String("read"))
        kind = Kind::Read;
    else if (call.method == QLatin1String("write"))
        kind = Kind::Write;
    else if (call.method == QLatin1String("delete"))
        kind = Kind::Delete;
    else {
        result.notImplemented();
        return;
    }
    const QString *key = textArgument(call.arguments, "key");
    if (!key || key->isEmpty()) {
        result.error(QStringLiteral("invalid-arguments"), call.method + QStringLiteral(" needs a non-empty \"key\""));
        return;
    }
    // An empty text is a valid value to write; a missing or non-text one is refused. Read and
    // delete ignore it.
    const QString *value = textArgument(call.arguments, "value");
    if (kind == Kind::Write && !value) {
        result.error(QStringLiteral("invalid-arguments"), QStringLiteral("write needs a text \"value\""));
        return;
    }
    m_queue.push_back({kind, *key, value ? *value : QString(), result});
    startNext();
}

void SecureStoragePlugin::startNext()
{
    // A backend may answer at once, inside the call below; the loop then takes the next request
    // instead of recursing once per queued request.
    if (m_draining)
        return;
    m_draining = true;
    while (!m_running && !m_queue.empty()) {
        m_running = true;
        if (m_memory) {
            applyToMemory(m_queue.front());
            m_queue.pop_front();
            m_running = false;
            continue;
        }
        // Copies: an answer given at once removes the request from the queue.
        const Kind kind = m_queue.front().kind;
        const QString key = m_queue.front().key;
        const QString value = m_queue.front().value;
        // The callback may outlive the plugin, so it holds a weak reference and checks the flag
        // before it touches `this`.
        std::weak_ptr<bool> alive = m_alive;
        auto done = [this, alive](const KeychainBackend::Answer &answer) {
            if (const auto living = alive.lock(); living && *living)
                finish(answer);
        };
        switch (kind) {
        case Kind::Read:
            m_backend->read(key, done);
            break;
        case Kind::Write:
            m_backend->write(key, value, done);
            break;
        case Kind::Delete:
            m_backend->remove(key, done);
            break;
        }
    }
    m_draining = false;
}

void SecureStoragePlugin::finish(const KeychainBackend::Answer &answer)
{
    // An answer with no request in flight is dropped.
    if (!m_running || m_queue.empty())
        return;
    const Request request = m_queue.front();
    m_queue.pop_front();
    using Outcome = KeychainBackend::Outcome;
    // Memory is chosen just while no keyring has answered. If a write reached the keyring and a
    // later read finds it unavailable, the read gets an error, since an empty map would make the
    // stored secret look absent.
    if (answer.outcome == Outcome::Unavailable && !m_keyringAnswered) {
        qCWarning(lcSecureStorage).noquote()
            << "No keyring answers (" + answer.message +
                   "); secrets are kept in memory for this run only and are gone at the next start";
        m_memory.emplace();
        applyToMemory(request);
    } else {
        // Not found and failed count as answers too: they rule out the memory fallback from here
        // on.
        m_keyringAnswered = true;
        switch (answer.outcome) {
        case Outcome::Done:
            request.result.success(request.kind == Kind::Read ? engine::EncodableValue(answer.value)
                                                              : engine::EncodableValue());
            break;
        case Outcome::NotFound:
            // Nothing to read and nothing to delete: both are answers, not failures.
            request.result.success();
            break;
        case Outcome::Unavailable:
        case Outcome::Failed:
            request.result.error(QStringLiteral("keychain-error"), answer.message);
            break;
        }
    }
    // Cleared before startNext, which would otherwise start nothing. When the backend answered at
    // once, startNext returns on m_draining and the outer loop goes on.
    m_running = false;
    startNext();
}

// Needs m_memory to be set. A missing key reads as a null value, the same answer a keyring gives
// for an entry it lacks.
void SecureStoragePlugin::applyToMemory(const Request &request)
{
    switch (request.kind) {
    case Kind::Read: {
        const auto found = m_memory->constFind(request.key);
        request.result.success(found == m_memory->cend() ? engine::EncodableValue()
                                                         : engine::EncodableValue(*found));
        break;
    }
    case Kind::Write:
        m_memory->insert(request.key, request.value);
        request.result.success();
        break;
    case Kind::Delete:
        m_memory->remove(request.key);
        request.result.success();
        break;
    }
}

}  // namespace dorvo::plugins
