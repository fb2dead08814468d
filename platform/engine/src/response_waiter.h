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
        if (done_)
            return;
        done_ = true;
        response_ = response;
        emit completed();
    }
    /// Whether an answer has arrived.
    bool done() const { return done_; }
    /// The answer.
    const MethodResponse &response() const { return response_; }

signals:
    /// Emitted once, when the answer arrives.
    void completed();

private:
    MethodResponse response_;
    bool done_ = false;
};

}  // namespace dorvo::engine::detail
