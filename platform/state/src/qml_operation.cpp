#include "dorvo/state/qml_operation.h"

#include <QTimer>

namespace dorvo::state::detail {

QmlSettlement::~QmlSettlement()
{
    QObject::disconnect(m_ownerGone);
}

void QmlSettlement::settle(QVariant outcome)
{
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    // Cutting the connection also drops the lambda that holds this settlement.
    QObject::disconnect(std::exchange(m_ownerGone, {}));
    if (auto waiting = std::exchange(m_waiting, {}))
        QTimer::singleShot(0, [waiting] { waiting.resume(); });
}

QCoro::Task<QVariant> awaitSettlement(std::shared_ptr<QmlSettlement> settlement)
{
    co_return co_await *settlement;
}

}  // namespace dorvo::state::detail
