/*
 * Translates values, method calls and their answers to and from bytes, using a byte writer and
 * reader for the single values. A call is its name followed by its arguments; an answer is an
 * envelope that opens with a marker byte for its kind. Decoders read all the parts first and then
 * check the reader once, so a failure at any step rejects the whole message. Bad input is reported
 * through an empty optional or an error response, not an exception.
 */
#include <dorvo/engine/standard_codec.h>

#include "codec_buffer.h"

namespace dorvo::engine {

namespace {

// These markers are the first byte of an envelope, so both ends have to agree on them; changing
// one breaks peers that use the old value.
constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kErrorEnvelope = 1;
constexpr std::uint8_t kNotImplementedEnvelope = 2;

void setError(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

// A message must be read to its very end; stray bytes mean sender and receiver disagree.
bool finish(const detail::ByteReader &reader, QString *error)
{
    // A read failure is reported ahead of stray bytes, since a failed reader may well have stopped
    // before the end.
    if (reader.failed()) {
        setError(error, reader.error());
        return false;
    }
    if (!reader.atEnd()) {
        setError(error, QStringLiteral("stray bytes after the message"));
        return false;
    }
    return true;
}

// Reads a value that must be a string or null; null reads as a null QString.
std::optional<QString> readOptionalString(detail::ByteReader &reader)
{
    const EncodableValue value = reader.readValue();
    if (value.isNull())
        return QString();
    if (const QString *text = value.getIf<QString>())
        return *text;
    // Marking the reader as failed is what rejects the message: callers drop the empty result and
    // rely on their later finish check.
    reader.fail(QStringLiteral("expected a string or null"));
    return std::nullopt;
}

// Gives an undecodable answer the shape of an ordinary error, so callers need no separate path for
// it.
MethodResponse badMessage(const QString &reason)
{
    return MethodResponse::error(QString::fromLatin1(kBadMessageErrorCode),
                                 QStringLiteral("Undecodable answer: %1").arg(reason));
}

}  // namespace

QByteArray StandardMessageCodec::encode(const EncodableValue &value)
{
    detail::ByteWriter writer;
    writer.writeValue(value);
    return writer.bytes();
}

std::optional<EncodableValue> StandardMessageCodec::decode(const QByteArray &bytes, QString *error)
{
    detail::ByteReader reader(bytes);
    EncodableValue value = reader.readValue();
    // The value counts only after this check; what a failed read returned is thrown away.
    if (!finish(reader, error))
        return std::nullopt;
    return value;
}

MethodResponse MethodResponse::success(EncodableValue value)
{
    MethodResponse response;
    response.kind = Kind::Success;
    response.result = std::move(value);
    return response;
}

MethodResponse MethodResponse::error(QString code, QString message, EncodableValue details)
{
    MethodResponse response;
    response.kind = Kind::Error;
    response.code = std::move(code);
    response.message = std::move(message);
    response.details = std::move(details);
    return response;
}

MethodResponse MethodResponse::notImplemented(QString message)
{
    MethodResponse response;
    response.kind = Kind::NotImplemented;
    response.message = std::move(message);
    return response;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    detail::ByteWriter writer;
    // The two values follow each other with no marker or count, so decodeMethodCall must read them
    // in this order. Arguments are written even when null, as the decoder always reads a second
    // value.
    writer.writeValue(call.method);
    writer.writeValue(call.arguments);
    return writer.bytes();
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray &bytes, QString *error)
{
    detail::ByteReader reader(bytes);
    const EncodableValue name = reader.readValue();
    const QString *method = name.getIf<QString>();
    // Only set when the reader hasn't failed already, so that the first reason is the one
    // reported.
    if (!reader.failed() && !method)
        reader.fail(QStringLiteral("the method name is not a string"));
    EncodableValue arguments = reader.readValue();
    if (!finish(reader, error))
        return std::nullopt;
    // The method pointer can't be null here: a name that isn't a string has failed the reader, and
    // finish has returned above.
    return MethodCall{*method, std::move(arguments)};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue &result)
{
    detail::ByteWriter writer;
    writer.writeByte(kSuccessEnvelope);
    writer.writeValue(result);
    return writer.bytes();
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString &code, const QString &message,
                                                    const EncodableValue &details)
{
    detail::ByteWriter writer;
    writer.writeByte(kErrorEnvelope);
    writer.writeValue(code);
    // A null message is written as a null value and an empty one as a string, so the difference
    // survives the trip: readOptionalString turns null back into a null QString.
    writer.writeValue(message.isNull() ? EncodableValue() : EncodableValue(message));
    writer.writeValue(details);
    return writer.bytes();
}

QByteArray StandardMethodCodec::encodeNotImplementedEnvelope(const QString &message)
{
    // Without a reason the answer stays empty, which every peer reads as "not implemented".
    if (message.isEmpty())
        return {};
    detail::ByteWriter writer;
    writer.writeByte(kNotImplementedEnvelope);
    writer.writeValue(message);
    return writer.bytes();
}

QByteArray StandardMethodCodec::encodeResponse(const MethodResponse &response)
{
    switch (response.kind) {
    case MethodResponse::Kind::Success:
        return encodeSuccessEnvelope(response.result);
    case MethodResponse::Kind::Error:
        return encodeErrorEnvelope(response.code, response.message, response.details);
    case MethodResponse::Kind::NotImplemented:
        // Leaves the switch for the shared return below, which also gives the function a result
        // for a kind outside the enum.
        break;
    }
    return encodeNotImplementedEnvelope(response.message);
}

MethodResponse StandardMethodCodec::decodeEnvelope(const QByteArray &bytes)
{
    // An empty reply means "not implemented", matching what encodeNotImplementedEnvelope writes
    // when it has no reason. It must be handled before the marker is read, as there is no byte to
    // read.
    if (bytes.isEmpty())
        return MethodResponse::notImplemented();
    detail::ByteReader reader(bytes);
    const std::uint8_t marker = reader.readByte();
    QString reason;
    switch (marker) {
    case kSuccessEnvelope: {
        EncodableValue result = reader.readValue();
        if (!finish(reader, &reason))
            return badMessage(reason);
        return MethodResponse::success(std::move(result));
    }
    case kErrorEnvelope: {
        const EncodableValue code = reader.readValue();
        // A missing or non-string code fails the reader, which lets the return below dereference
        // the code without a check of its own.
        if (!reader.failed() && !code.getIf<QString>())
            reader.fail(QStringLiteral("the error code is not a string"));
        // The parts are read in the order encodeErrorEnvelope writes them: code, message, details.
        // Marker 1, "busy", null, null becomes an error with code "busy", a null message and null
        // details.
        const std::optional<QString> message = readOptionalString(reader);
        EncodableValue details = reader.readValue();
        // Some peers append a stack trace (string or null); it is read and dropped.
        if (!reader.failed() && !reader.atEnd())
            readOptionalString(reader);
        // Anything left after the optional fourth value, or a fourth value that is neither string
        // nor null, makes the whole answer undecodable.
        if (!finish(reader, &reason))
            return badMessage(reason);
        return MethodResponse::error(*code.getIf<QString>(), message.value_or(QString()),
                                     std::move(details));
    }
    // This marker appears only when a reason was given; the reason is kept as the response's
    // message.
    case kNotImplementedEnvelope: {
        const std::optional<QString> message = readOptionalString(reader);
        if (!finish(reader, &reason))
            return badMessage(reason);
        return MethodResponse::notImplemented(message.value_or(QString()));
    }
    // Markers other than 0, 1 and 2 give an error response, so an unknown kind of answer is never
    // taken for a success.
    default:
        return badMessage(QStringLiteral("unknown envelope %1").arg(marker));
    }
}

}  // namespace dorvo::engine
