#pragma once

#include <dorvo/oidc/browser_session.h>
#include <dorvo/oidc/secure_store.h>
#include <dorvo/oidc/user_manager.h>
#include <dorvo/state/element.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace dorvo::shell::fakes {

/// Holds a coroutine until the test opens it; open by default.
class Gate {
public:
    /// From now on, callers wait until open().
    void close() { m_open = false; }
    /// Lets every waiting caller go on (on the next turn).
    void open()
    {
        m_open = true;
        m_waiters.wakeAll();
    }
    bool isOpen() const { return m_open; }
    /// Waits while closed.
    QCoro::Task<void> pass()
    {
        while (!m_open) {
            ++m_waiting;
            co_await m_waiters.wait();
            --m_waiting;
        }
    }
    /// How many callers wait now.
    int waiting() const { return m_waiting; }

private:
    bool m_open = true;
    int m_waiting = 0;
    state::detail::Waiters m_waiters;
};

/// A JSON web token whose payload is `payload` (the signature is not checked by the client).
inline QString jwtWith(const QJsonObject &payload)
{
    const auto part = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"RS256","typ":"JWT"})") + QLatin1Char('.') +
           part(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + QStringLiteral(".c2lnbmF0dXJl");
}

/// An id token that expires at `expiry`.
inline QString idTokenExpiringAt(const QDateTime &expiry)
{
    return jwtWith(QJsonObject{{QStringLiteral("sub"), QStringLiteral("u1")},
                               {QStringLiteral("exp"), static_cast<double>(expiry.toSecsSinceEpoch())}});
}

/// The key under which the fake keeps its user in the token store.
inline const QString kStoredUserKey = QStringLiteral("oidc.user");

/// An identity client that keeps its user in a token store and answers as the test says. Each
/// operation can be held at its gate; every call is recorded in order.
class FakeUserManager final : public oidc::UserManager {
public:
    FakeUserManager(oidc::OidcConfig config, std::shared_ptr<oidc::SecureStore> store)
        : config(std::move(config)), m_store(std::move(store))
    {
    }

    QCoro::Task<void> initialize() override
    {
        calls << QStringLiteral("initialize");
        co_await initializeGate.pass();
        if (initializeError)
            std::rethrow_exception(initializeError);
        // Not inside the condition: g++ 12 breaks the frame of a co_await in an operand of &&.
        if (m_store) {
            const std::optional<QString> entry = co_await m_store->read(kStoredUserKey);
            if (entry)
                m_user = storedUser;
        }
    }
    std::optional<oidc::OidcUser> currentUser() const override { return m_user; }
    QCoro::Task<std::optional<oidc::OidcUser>> signIn(std::optional<QString> loginHint,
                                                      std::optional<QString> returnLocation) override
    {
        calls << QStringLiteral("signIn");
        this->loginHint = loginHint;
        this->returnLocation = returnLocation;
        co_await signInGate.pass();
        if (signInError)
            std::rethrow_exception(signInError);
        if (signInUser)
            co_await remember(*signInUser);
        co_return signInUser;
    }
    QCoro::Task<std::optional<oidc::OidcUser>> refresh() override
    {
        calls << QStringLiteral("refresh");
        co_await refreshGate.pass();
        if (refreshError)
            std::rethrow_exception(refreshError);
        if (refreshUser)
            co_await remember(*refreshUser);
        co_return refreshUser;
    }
    QCoro::Task<void> endSession(QString idTokenHint) override
    {
        calls << QStringLiteral("endSession");
        endSessionHints << idTokenHint;
        co_await endSessionGate.pass();
        if (endSessionError)
            std::rethrow_exception(endSessionError);
    }
    QCoro::Task<void> forgetUser() override
    {
        calls << QStringLiteral("forgetUser");
        if (onForget)
            onForget();
        m_user.reset();
        if (m_store)
            co_await m_store->remove(kStoredUserKey);
        if (forgetError)
            std::rethrow_exception(forgetError);
    }
    void dispose() override
    {
        calls << QStringLiteral("dispose");
        disposed = true;
    }

    /// Puts `user` into the store as a sign-in would have.
    QCoro::Task<void> remember(oidc::OidcUser user)
    {
        m_user = user;
        storedUser = user;
        if (m_store)
            co_await m_store->write(kStoredUserKey, user.idToken);
    }

    const oidc::OidcConfig config;
    /// What the store's entry stands for: the user that initialize() loads when the entry exists.
    std::optional<oidc::OidcUser> storedUser;
    std::optional<oidc::OidcUser> signInUser;
    std::optional<oidc::OidcUser> refreshUser;
    std::exception_ptr initializeError;
    std::exception_ptr signInError;
    std::exception_ptr refreshError;
    std::exception_ptr endSessionError;
    std::exception_ptr forgetError;
    Gate initializeGate;
    Gate signInGate;
    Gate refreshGate;
    Gate endSessionGate;
    std::function<void()> onForget;
    QStringList calls;
    QStringList endSessionHints;
    std::optional<QString> loginHint;
    std::optional<QString> returnLocation;
    bool disposed = false;

private:
    std::optional<oidc::OidcUser> m_user;
    std::shared_ptr<oidc::SecureStore> m_store;
};

/// A browser step that the test drives.
class FakeBrowserSession final : public oidc::BrowserSession {
public:
    bool waiting() const override { return m_waiting; }
    QCoro::Task<QUrl> authenticate(QUrl, QString) override { co_return QUrl(); }
    void cancel() override { ++cancels; }
    void setWaiting(bool waiting)
    {
        m_waiting = waiting;
        emit waitingChanged();
    }
    int cancels = 0;

private:
    bool m_waiting = false;
};

/// Forwards to a fake the fixture keeps, so the test still sees it after the provider let go.
class ForwardingUserManager final : public oidc::UserManager {
public:
    explicit ForwardingUserManager(std::shared_ptr<FakeUserManager> fake) : m_fake(std::move(fake)) {}
    QCoro::Task<void> initialize() override { return m_fake->initialize(); }
    std::optional<oidc::OidcUser> currentUser() const override { return m_fake->currentUser(); }
    QCoro::Task<std::optional<oidc::OidcUser>> signIn(std::optional<QString> hint, std::optional<QString> location) override
    {
        return m_fake->signIn(hint, location);
    }
    QCoro::Task<std::optional<oidc::OidcUser>> refresh() override { return m_fake->refresh(); }
    QCoro::Task<void> endSession(QString hint) override { return m_fake->endSession(hint); }
    QCoro::Task<void> forgetUser() override { return m_fake->forgetUser(); }
    void dispose() override { m_fake->dispose(); }

private:
    std::shared_ptr<FakeUserManager> m_fake;
};

}  // namespace dorvo::shell::fakes
