/*
 * Gives GoogleTest readable text for EncodableValue and MethodResponse in failed expectations; the
 * overloads live in the types' own namespace because GoogleTest finds PrintTo by
 * argument-dependent lookup.
 */
#pragma once

#include <dorvo/engine/encodable_value.h>
#include <dorvo/engine/standard_codec.h>

#include <ostream>

namespace dorvo::engine {

// Readable failure messages in GoogleTest.
inline void PrintTo(const EncodableValue &value, std::ostream *out)
{
    *out << toDebugString(value).toStdString();
}

inline void PrintTo(const MethodResponse &response, std::ostream *out)
{
    // Indexed by the numeric value of response.kind, so these strings must stay in the
    // enumerators' order.
    static const char *const kinds[] = {"success", "error", "not-implemented"};
    *out << kinds[static_cast<int>(response.kind)] << "(result=" << toDebugString(response.result).toStdString()
         << ", code=" << response.code.toStdString() << ", message=" << response.message.toStdString()
         << ", details=" << toDebugString(response.details).toStdString() << ")";
}

}  // namespace dorvo::engine
