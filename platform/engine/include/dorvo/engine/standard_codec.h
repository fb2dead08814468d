#pragma once

#include <dorvo/engine/encodable_value.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace dorvo::engine {

/// The binary form of single values on a channel: a type byte, then the value, little-endian.
class StandardMessageCodec {
public:
    /// Deepest nesting of lists and maps that decode accepts; deeper input is refused, not recursed.
    static constexpr int kMaxDepth = 128;

    /// The bytes of `value`.
    static QByteArray encode(const EncodableValue &value);
    /// The value in `bytes`, or nullopt (with the reason in `error`) when they are malformed,
    /// truncated, too deeply nested or followed by stray bytes.
    static std::optional<EncodableValue> decode(const QByteArray &bytes, QString *error = nullptr);
};

/// A method invocation: its name and one argument value (null when there are none).
struct MethodCall {
    QString method;
    EncodableValue arguments;

    friend bool operator==(const MethodCall &, const MethodCall &) = default;
};

/// The answer to a method call as the caller sees it.
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    /// The result of a successful call.
    EncodableValue result;
    /// The error code of a failed call.
    QString code;
    /// The error's message, or the optional message of a not-implemented answer.
    QString message;
    /// Extra data of a failed call.
    EncodableValue details;

    /// A successful answer carrying `value`.
    static MethodResponse success(EncodableValue value = {});
    /// A failed answer.
    static MethodResponse error(QString code, QString message = {}, EncodableValue details = {});
    /// The "no such method" answer, optionally with a message saying why.
    static MethodResponse notImplemented(QString message = {});

    /// Whether the call succeeded.
    bool isSuccess() const { return kind == Kind::Success; }
    /// Whether the call failed with an error.
    bool isError() const { return kind == Kind::Error; }
    /// Whether the other side had no handler for the method.
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }

    friend bool operator==(const MethodResponse &, const MethodResponse &) = default;
};

/// Error code of the answer to a message that does not decode.
inline constexpr const char *kBadMessageErrorCode = "bad-message";

/// Method calls and their answers over the standard message codec.
///
/// Answers are envelopes: 0 then the result; 1 then code, message (string or null) and details;
/// an empty answer means not implemented, and 2 then a message is not implemented with a reason.
class StandardMethodCodec {
public:
    /// The bytes of a call: the method name, then the arguments.
    static QByteArray encodeMethodCall(const MethodCall &call);
    /// The call in `bytes`, or nullopt (with the reason in `error`) when they do not form one.
    static std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes, QString *error = nullptr);

    /// A success envelope around `result`.
    static QByteArray encodeSuccessEnvelope(const EncodableValue &result = {});
    /// An error envelope; a null `message` goes out as null.
    static QByteArray encodeErrorEnvelope(const QString &code, const QString &message = {},
                                          const EncodableValue &details = {});
    /// A not-implemented answer: empty without a message, an envelope with one.
    static QByteArray encodeNotImplementedEnvelope(const QString &message = {});
    /// Any of the three answers.
    static QByteArray encodeResponse(const MethodResponse &response);
    /// The answer in `bytes`; bytes that do not decode read as an error with code "bad-message".
    static MethodResponse decodeEnvelope(const QByteArray &bytes);
};

}  // namespace dorvo::engine
