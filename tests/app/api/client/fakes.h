#pragma once

#include "dorvo/api/client/connection_error_state.h"
#include "dorvo/api/client/shell_services.h"
#include "dorvo/http/request_scope.h"

#include <QCoroSignal>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace dorvo::api::test {

/// Announces the end of a token refresh to every caller waiting for it.
class RefreshSignal : public QObject {
    Q_OBJECT
signals:
    void finished(bool ok);
};

/// A session as the App shell keeps it: a token with an expiry and one shared refresh at a time.
class FakeSession : public SessionAuth {
public:
    std::optional<QString> token = QStringLiteral("token-1");
    bool expiring = false;         ///< the token expires within 30 seconds
    bool refreshSucceeds = true;
    QString refreshedToken = QStringLiteral("token-2");
    int refreshes = 0;
    int ensureCalls = 0;
    int logouts = 0;

    QCoro::Task<bool> ensureValidToken() override
    {
        ++ensureCalls;
        if (!expiring)
            co_return token.has_value();
        if (!m_refresh) {
            // The first caller starts the refresh; it completes on a later turn of the event loop.
            ++refreshes;
            m_refresh = std::make_shared<RefreshSignal>();
            QTimer::singleShot(30, m_refresh.get(), [this] { finishRefresh(); });
        }
        const std::shared_ptr<RefreshSignal> refresh = m_refresh;
        const bool ok = co_await qCoro(refresh.get(), &RefreshSignal::finished);
        co_return ok;
    }
    std::optional<QString> currentAccessToken() const override { return token; }
    void startLogout() override { ++logouts; }

private:
    void finishRefresh()
    {
        auto refresh = std::move(m_refresh);
        expiring = false;
        if (refreshSucceeds) {
            token = refreshedToken;
        } else {
            token.reset();
            ++logouts;  // a failed refresh signs the user out
        }
        emit refresh->finished(refreshSucceeds);
    }

    std::shared_ptr<RefreshSignal> m_refresh;
};

/// Keeps the first reported connection error, as the App shell's notifier does.
class FakeConnectionErrors : public ConnectionErrorReporter {
public:
    std::optional<ConnectionErrorState> stored;
    int reports = 0;
    void report(const ConnectionErrorState &state) override
    {
        ++reports;
        if (!stored)
            stored = state;
    }
};

/// Records error-level log lines and the text of the attached error.
class FakeLogger : public ApiLogger {
public:
    std::vector<QString> lines;
    std::vector<std::string> errorTexts;
    void error(const QString &message, const std::exception *error) override
    {
        lines.push_back(message);
        errorTexts.push_back(error ? error->what() : "");
    }
};

/// The scope of requests a test sends outside any owner. Never ends: it is kept past the
/// application object's end on purpose.
inline http::RequestScope &scope()
{
    static auto *scope = new http::RequestScope;
    return *scope;
}

/// A full set of shell services made of fakes.
struct FakeShell {
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::shared_ptr<FakeConnectionErrors> connectionErrors = std::make_shared<FakeConnectionErrors>();
    std::shared_ptr<FakeLogger> logger = std::make_shared<FakeLogger>();
    ShellServices services{session, connectionErrors, logger};
};

}  // namespace dorvo::api::test
