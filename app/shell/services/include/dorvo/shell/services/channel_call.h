#pragma once

#include <dorvo/engine/method_channel.h>

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace dorvo::shell {

/// A plugin answered a call with an error, or does not know the method.
class ChannelCallError : public std::runtime_error {
public:
    /// The error `code` ("not-implemented" for an unknown method) and its message.
    ChannelCallError(QString code, const QString &message);
    /// The error code of the answer.
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

/// Calls `method` on `channel` of `messenger`; the successful answer's value, or ChannelCallError.
QCoro::Task<engine::EncodableValue> callPlugin(QPointer<engine::BinaryMessenger> messenger, QString channel,
                                               QString method, engine::EncodableValue arguments = {});

}  // namespace dorvo::shell
