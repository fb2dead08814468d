#include "dorvo/http/request_scope.h"

#include <QNetworkReply>

#include <algorithm>

namespace dorvo::http {

namespace detail {

void ScopeState::track(QObject *reply)
{
    std::erase_if(m_replies, [](const QPointer<QObject> &entry) { return entry.isNull(); });
    m_replies.emplace_back(reply);
}

int ScopeState::running() const
{
    return static_cast<int>(std::count_if(m_replies.begin(), m_replies.end(), [](const QPointer<QObject> &entry) {
        const auto *reply = qobject_cast<const QNetworkReply *>(entry.data());
        return reply && !reply->isFinished();
    }));
}

void ScopeState::end()
{
    m_alive = false;
    for (const QPointer<QObject> &entry : std::exchange(m_replies, {})) {
        auto *reply = qobject_cast<QNetworkReply *>(entry.data());
        // Queued: the owner is being destroyed right now, and an abort finishes the reply at
        // once, which would run the request's coroutines inside the owner's destructor.
        if (reply && !reply->isFinished())
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
}

}  // namespace detail

RequestScope::RequestScope(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<detail::ScopeState>())
{
}

RequestScope::~RequestScope()
{
    m_state->end();
}

}  // namespace dorvo::http

#include "dorvo/http/moc_request_scope.cpp"
