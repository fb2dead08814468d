#pragma once

// Header-only so that tests link it with whichever library brings the identity client (its own
// static library or App); include it only in tests that link one of them.

#include "dorvo/http/http_client.h"
#include "dorvo/oidc/browser_session.h"
#include "dorvo/oidc/user_manager.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dorvo::test {

/// The browser step without a browser: follows the URL with HTTP GETs (no cookies, no pages
/// shown) until the server redirects to the callback scheme, as a person who approves at once
/// would. Works against an identity server that approves GET /authorize at once.
class FakeBrowserSession final : public oidc::BrowserSession {
public:
    enum class Mode {
        Follow,          ///< hand back the redirect
        Cancel,          ///< the person closes the window at once (nothing is requested)
        FollowThenHold,  ///< the server sees the request, but no redirect comes until cancel()
    };

    void setMode(Mode mode) { m_mode = mode; }
    /// Changes the redirect before it is handed back (a forged or mixed-up answer).
    void setRedirectFilter(std::function<QUrl(QUrl)> filter) { m_filter = std::move(filter); }
    /// Every URL the step was asked to open, oldest first.
    const std::vector<QUrl> &openedUrls() const { return m_opened; }

    bool waiting() const override { return m_waiting; }

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override
    {
        m_opened.push_back(url);
        if (m_mode == Mode::Cancel)
            throw oidc::CancelledError();
        m_cancelled = false;
        setWaiting(true);
        QUrl redirect;
        try {
            redirect = co_await follow(url, callbackScheme);
        } catch (...) {
            setWaiting(false);
            throw;
        }
        if (m_mode == Mode::FollowThenHold && !m_cancelled)
            co_await Hold{this};
        setWaiting(false);
        if (m_cancelled)
            throw oidc::CancelledError();
        co_return m_filter ? m_filter(redirect) : redirect;
    }

    void cancel() override
    {
        m_cancelled = true;
        if (auto held = std::exchange(m_held, {}))
            held.resume();
    }

private:
    struct Hold {
        FakeBrowserSession *session;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { session->m_held = waiter; }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<QUrl> follow(QUrl url, QString callbackScheme)
    {
        for (int hop = 0; hop < 5; ++hop) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
                http::sharedNetworkAccessManager().get(request), [](QNetworkReply *r) { r->deleteLater(); });
            co_await reply.get();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl location = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            if (status == 0)
                throw std::runtime_error("the page could not be loaded: " + reply->errorString().toStdString());
            if (status < 300 || status > 399 || location.isEmpty())
                throw std::runtime_error("the page answered " + std::to_string(status) + " instead of a redirect");
            if (location.scheme() == callbackScheme)
                co_return location;
            url = location;
        }
        throw std::runtime_error("too many redirects");
    }

    void setWaiting(bool waiting)
    {
        if (m_waiting == waiting)
            return;
        m_waiting = waiting;
        emit waitingChanged();
    }

    Mode m_mode = Mode::Follow;
    std::function<QUrl(QUrl)> m_filter;
    std::vector<QUrl> m_opened;
    std::coroutine_handle<> m_held;
    bool m_waiting = false;
    bool m_cancelled = false;
};

}  // namespace dorvo::test
