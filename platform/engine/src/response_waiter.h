#pragma once

#include <dorvo/engine/standard_codec.h>

#include <QObject>

namespace dorvo::engine::detail {

/// Turns a callback answer into a signal that a coroutine can await.
class ResponseWaiter : public QObject {
    Q_OBJECT
public:
    /// Stores the answer (first one wins) and wakes the waiting coroutine.
    void complete(const MethodResponse &response)
    {
        if (m_done)
            return;
        m_done = true;
        m_response = response;
        emit completed();
    }
    /// Whether an answer has arrived.
    bool done() const { return m_done; }
    /// The answer.
    const MethodResponse &response() const { return m_response; }

signals:
    /// Emitted once, when the answer arrives.
    void completed();

private:
    MethodResponse m_response;
    bool m_done = false;
};

}  // namespace dorvo::engine::detail
