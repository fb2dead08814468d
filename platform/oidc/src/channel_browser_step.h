#pragma once

#include <QObject>
#include <QUrl>

#include <exception>

namespace dorvo::oidc::detail {

/// One browser step's outcome, as a signal a coroutine can await. The first outcome counts.
class BrowserStep : public QObject {
    Q_OBJECT
public:
    /// Ends the step with the redirect URL.
    void succeed(const QUrl &url)
    {
        if (m_done)
            return;
        m_url = url;
        finish();
    }
    /// Ends the step with an error.
    void fail(std::exception_ptr error)
    {
        if (m_done)
            return;
        m_error = std::move(error);
        finish();
    }
    /// Whether the step has ended.
    bool done() const { return m_done; }
    /// The redirect URL; rethrows the step's error.
    QUrl result() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return m_url;
    }

signals:
    /// Emitted once, when the step ends.
    void finished();

private:
    void finish()
    {
        m_done = true;
        emit finished();
    }

    QUrl m_url;
    std::exception_ptr m_error;
    bool m_done = false;
};

}  // namespace dorvo::oidc::detail
