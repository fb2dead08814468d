// Feeds arbitrary bytes to the engine codec's three readers: a single value, a method call and an
// answer envelope. A reader refuses with a reason and never crashes; what it read writes back to
// bytes that read again to an equal value, the written form is stable, and every key of a decoded
// map is found at its own entry (the map's index agrees with its entries, duplicates folded).
#include <dorvo/engine/standard_codec.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace dorvo::engine;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkMaps(const EncodableValue &value)
{
    if (const EncodableList *list = value.getIf<EncodableList>()) {
        for (const EncodableValue &item : *list)
            checkMaps(item);
    } else if (const EncodableMap *map = value.getIf<EncodableMap>()) {
        for (const auto &[key, item] : *map) {
            // A key holding NaN equals nothing, so it cannot be looked up; every other key must
            // lead to its own entry and no other.
            if (key == key)
                require(map->find(key) == &item);
            checkMaps(key);
            checkMaps(item);
        }
    }
}

// Writing is canonical: what was written reads back and writes to the very same bytes.
void checkRewrite(const EncodableValue &value)
{
    const QByteArray written = StandardMessageCodec::encode(value);
    const std::optional<EncodableValue> again = StandardMessageCodec::decode(written);
    require(again.has_value());
    require(StandardMessageCodec::encode(*again) == written);
    if (value == value)
        require(*again == value);
}

void readValue(const QByteArray &bytes)
{
    QString reason;
    const std::optional<EncodableValue> value = StandardMessageCodec::decode(bytes, &reason);
    if (!value) {
        require(!reason.isEmpty());
        return;
    }
    checkMaps(*value);
    checkRewrite(*value);
}

void readCall(const QByteArray &bytes)
{
    QString reason;
    const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(bytes, &reason);
    if (!call) {
        require(!reason.isEmpty());
        return;
    }
    checkMaps(call->arguments);
    const std::optional<MethodCall> again =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(*call));
    require(again.has_value());
    if (call->arguments == call->arguments)
        require(*again == *call);
}

void readEnvelope(const QByteArray &bytes)
{
    // Every input is some answer: undecodable bytes read as a "bad-message" error.
    const MethodResponse response = StandardMethodCodec::decodeEnvelope(bytes);
    checkMaps(response.result);
    checkMaps(response.details);
    const MethodResponse again = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeResponse(response));
    if (response == response)
        require(again == response);
    else
        require(again.kind == response.kind && again.code == response.code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    readValue(bytes);
    readCall(bytes);
    readEnvelope(bytes);
    return 0;
}
