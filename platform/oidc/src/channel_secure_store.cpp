#include "dorvo/oidc/host_channels.h"

#include <dorvo/engine/method_channel.h>

#include <stdexcept>

namespace dorvo::oidc {

namespace {

const QString kChannel = QStringLiteral("ai.dorvo/secure_storage");

// Free functions: the coroutine holds its own copy of the channel, never the store.
QCoro::Task<engine::EncodableValue> callStore(engine::MethodChannel channel, QString method,
                                              engine::EncodableMap arguments)
{
    const engine::MethodResponse response = co_await channel.call(method, std::move(arguments));
    if (response.isNotImplemented())
        throw std::runtime_error("secure storage: " + method.toStdString() + " is not implemented by the host");
    if (response.isError())
        throw std::runtime_error("secure storage: " + method.toStdString() + " failed: " +
                                 (response.code + QStringLiteral(" ") + response.message).toStdString());
    co_return response.result;
}

QCoro::Task<std::optional<QString>> readValue(engine::MethodChannel channel, QString key)
{
    // Arguments are built outside the co_await: g++ 12 miscompiles a braced list inside it.
    engine::EncodableMap arguments;
    arguments.insert(QStringLiteral("key"), key);
    const engine::EncodableValue value = co_await callStore(std::move(channel), QStringLiteral("read"), arguments);
    if (value.isNull())
        co_return std::nullopt;
    const auto *text = value.getIf<QString>();
    if (!text)
        throw std::runtime_error("secure storage: read answered with something other than text");
    co_return *text;
}

QCoro::Task<void> writeValue(engine::MethodChannel channel, QString key, QString value)
{
    engine::EncodableMap arguments;
    arguments.insert(QStringLiteral("key"), key);
    arguments.insert(QStringLiteral("value"), value);
    co_await callStore(std::move(channel), QStringLiteral("write"), arguments);
}

QCoro::Task<void> removeValue(engine::MethodChannel channel, QString key)
{
    engine::EncodableMap arguments;
    arguments.insert(QStringLiteral("key"), key);
    co_await callStore(std::move(channel), QStringLiteral("delete"), arguments);
}

/// The store behind the host's secure-storage channel. The host answers in the order the calls
/// were sent, so a write followed by a read sees the written value.
class ChannelSecureStore final : public SecureStore {
public:
    explicit ChannelSecureStore(engine::BinaryMessenger *messenger) : m_channel(messenger, kChannel) {}

    QCoro::Task<std::optional<QString>> read(QString key) override { return readValue(m_channel, std::move(key)); }
    QCoro::Task<void> write(QString key, QString value) override
    {
        return writeValue(m_channel, std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override { return removeValue(m_channel, std::move(key)); }

private:
    engine::MethodChannel m_channel;
};

}  // namespace

std::shared_ptr<SecureStore> createChannelSecureStore(engine::BinaryMessenger *messenger)
{
    return std::make_shared<ChannelSecureStore>(messenger);
}

}  // namespace dorvo::oidc
