/*
 * Makes one method call on a named channel and turns both kinds of failure, a missing
 * implementation and an error answer, into a thrown ChannelCallError, so that callers receive a
 * result only on success.
 */
#include <dorvo/shell/services/channel_call.h>

namespace dorvo::shell {

// The base is initialised before m_code, so code is read for the error text before it is moved
// from.
ChannelCallError::ChannelCallError(QString code, const QString &message)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), m_code(std::move(code))
{
}

QCoro::Task<engine::EncodableValue> callPlugin(QPointer<engine::BinaryMessenger> messenger, QString channel,
                                               QString method, engine::EncodableValue arguments)
{
    const engine::MethodResponse response =
        co_await engine::MethodChannel(messenger.data(), channel).call(method, std::move(arguments));
    if (response.isNotImplemented()) {
        throw ChannelCallError(QStringLiteral("not-implemented"),
                               QStringLiteral("%1 on %2 is not implemented").arg(method, channel));
    }
    if (response.isError())
        throw ChannelCallError(response.code, response.message);
    co_return response.result;
}

}  // namespace dorvo::shell
