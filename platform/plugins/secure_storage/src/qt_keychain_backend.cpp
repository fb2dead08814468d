#include "dorvo/plugins/keychain_backend.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>

namespace dorvo::plugins {

namespace {

KeychainBackend::Answer answerOf(const QKeychain::Job &job, QString value = {})
{
    using Outcome = KeychainBackend::Outcome;
    switch (job.error()) {
    case QKeychain::NoError:
        return {Outcome::Done, std::move(value), {}};
    case QKeychain::EntryNotFound:
        return {Outcome::NotFound, {}, {}};
    // Without a session bus or a Secret Service the library answers with one of these two.
    case QKeychain::NoBackendAvailable:
    case QKeychain::OtherError:
        return {Outcome::Unavailable, {}, job.errorString()};
    default:
        return {Outcome::Failed, {}, job.errorString()};
    }
}

class QtKeychainBackend final : public QObject, public KeychainBackend {
public:
    explicit QtKeychainBackend(QString service) : m_service(std::move(service)) {}

    void read(const QString &key, Callback done) override
    {
        if (answeredWithoutABus(done))
            return;
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        // The job deletes itself; the connection ends with this object, so an answer that comes
        // after the plugin went reaches no one.
        connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job *finished) {
            done(answerOf(*finished, static_cast<QKeychain::ReadPasswordJob *>(finished)->textData()));
        });
        start(job);
    }

    void write(const QString &key, const QString &value, Callback done) override
    {
        if (answeredWithoutABus(done))
            return;
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        connect(job, &QKeychain::Job::finished, this,
                [done = std::move(done)](QKeychain::Job *finished) { done(answerOf(*finished)); });
        start(job);
    }

    void remove(const QString &key, Callback done) override
    {
        if (answeredWithoutABus(done))
            return;
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        connect(job, &QKeychain::Job::finished, this,
                [done = std::move(done)](QKeychain::Job *finished) { done(answerOf(*finished)); });
        start(job);
    }

private:
    // Every keyring qtkeychain speaks to on this desktop lives on the session bus. Without one the
    // library would still load the Secret Service client library, which stays mapped for the rest
    // of the run, only to fail on its first call.
    static bool answeredWithoutABus(const Callback &done)
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            return false;
        done({Outcome::Unavailable, {}, QStringLiteral("no session bus: ") + bus.lastError().message()});
        return true;
    }

    static void start(QKeychain::Job *job)
    {
        // Secrets never go to a plain settings file, whatever the library's default may become.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        job->start();
    }

    QString m_service;
};

}  // namespace

std::unique_ptr<KeychainBackend> createQtKeychainBackend(const QString &service)
{
    return std::make_unique<QtKeychainBackend>(service);
}

}  // namespace dorvo::plugins
