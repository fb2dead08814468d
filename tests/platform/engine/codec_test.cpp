#include "engine_test_support.h"

#include <dorvo/engine/standard_codec.h>

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dorvo::engine {
namespace {

struct RoundTripCase {
    const char *name;
    EncodableValue value;
};

void PrintTo(const RoundTripCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

EncodableValue nested(int depth)
{
    EncodableValue value = EncodableList{};
    for (int i = 0; i < depth; ++i)
        value = EncodableList{value};
    return value;
}

class CodecRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CodecRoundTrip, DecodesToTheSameValueAlsoInsideCallsAndEnvelopes)
{
    const EncodableValue &value = GetParam().value;

    const std::optional<EncodableValue> decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, value);
    EXPECT_EQ(decoded->index(), value.index());

    // After a method name of odd length, so doubles sit behind padding.
    const MethodCall call{QStringLiteral("abc"), value};
    const std::optional<MethodCall> decodedCall =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
    ASSERT_TRUE(decodedCall.has_value());
    EXPECT_EQ(*decodedCall, call);

    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(value)),
              MethodResponse::success(value));
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(
                  StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("E"), QStringLiteral("m"), value)),
              MethodResponse::error(QStringLiteral("E"), QStringLiteral("m"), value));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, CodecRoundTrip,
    ::testing::Values(
        RoundTripCase{"null", EncodableValue()},
        RoundTripCase{"true", true},
        RoundTripCase{"false", false},
        RoundTripCase{"zero", 0},
        RoundTripCase{"negative", -1},
        RoundTripCase{"int64Max", std::numeric_limits<qint64>::max()},
        RoundTripCase{"int64Min", std::numeric_limits<qint64>::min()},
        RoundTripCase{"double", 3.25},
        RoundTripCase{"negativeZero", -0.0},
        RoundTripCase{"infinity", std::numeric_limits<double>::infinity()},
        RoundTripCase{"denormal", std::numeric_limits<double>::denorm_min()},
        RoundTripCase{"emptyString", QString()},
        RoundTripCase{"unicodeString", QStringLiteral("Grüße 🙂 \u00e9")},
        RoundTripCase{"longString", QString(70000, QLatin1Char('x'))},
        RoundTripCase{"string254", QString(254, QLatin1Char('y'))},
        RoundTripCase{"emptyBytes", QByteArray()},
        RoundTripCase{"bytesWithZeros", QByteArray("\0\1\xff\xfe", 4)},
        RoundTripCase{"emptyList", EncodableList{}},
        RoundTripCase{"mixedList", EncodableList{1, 2.5, "a", EncodableValue(), true, QByteArray("z")}},
        RoundTripCase{"emptyMap", EncodableMap{}},
        RoundTripCase{"map", EncodableMap{{"b", 1}, {2, EncodableList{3.5}}, {EncodableValue(), "null key"}}},
        RoundTripCase{"nestedMaps", EncodableMap{{"outer", EncodableMap{{"inner", EncodableList{EncodableMap{}}}}}}},
        RoundTripCase{"deepestAllowed", nested(StandardMessageCodec::kMaxDepth)}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

TEST(StandardMessageCodec, WritesTheStandardWireForm)
{
    // Type bytes, little-endian numbers, sizes of one byte or 254 + uint16, doubles 8-aligned.
    EXPECT_EQ(StandardMessageCodec::encode(EncodableValue()), QByteArray("\x00", 1));
    EXPECT_EQ(StandardMessageCodec::encode(true), QByteArray("\x01"));
    EXPECT_EQ(StandardMessageCodec::encode(false), QByteArray("\x02"));
    EXPECT_EQ(StandardMessageCodec::encode(1), QByteArray("\x04\x01\0\0\0\0\0\0\0", 9));
    EXPECT_EQ(StandardMessageCodec::encode(1.0), QByteArray("\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\xf0\x3f", 16));
    EXPECT_EQ(StandardMessageCodec::encode("hi"), QByteArray("\x07\x02hi"));
    EXPECT_EQ(StandardMessageCodec::encode(QByteArray("\x05")), QByteArray("\x08\x01\x05"));
    EXPECT_EQ(StandardMessageCodec::encode(EncodableList{EncodableValue()}), QByteArray("\x0c\x01\x00", 3));
    EXPECT_EQ(StandardMessageCodec::encode(EncodableMap{{"k", false}}), QByteArray("\x0d\x01\x07\x01k\x02"));
    EXPECT_EQ(StandardMessageCodec::encode(QString(300, QLatin1Char('a'))).left(4), QByteArray("\x07\xfe\x2c\x01"));
    EXPECT_EQ(StandardMessageCodec::encode(QString(70000, QLatin1Char('a'))).left(6),
              QByteArray("\x07\xff\x70\x11\x01\x00", 6));
}

TEST(StandardMessageCodec, ReadsInt32AsAnInteger)
{
    EXPECT_EQ(StandardMessageCodec::decode(QByteArray("\x03\xfe\xff\xff\xff", 5)), EncodableValue(-2));
}

TEST(StandardMessageCodec, NaNSurvivesTheTrip)
{
    const auto decoded = StandardMessageCodec::decode(
        StandardMessageCodec::encode(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(decoded && decoded->getIf<double>());
    EXPECT_TRUE(std::isnan(*decoded->getIf<double>()));
}

TEST(EncodableMap, KeepsInsertionOrderOnTheWireAndComparesRegardlessOfOrder)
{
    EncodableMap map{{"z", 1}, {"a", 2}};
    map.insert("m", 3);
    map.insert("z", 4);  // an existing key keeps its place

    const auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(map));
    ASSERT_TRUE(decoded && decoded->getIf<EncodableMap>());
    QStringList keys;
    for (const auto &[key, value] : *decoded->getIf<EncodableMap>())
        keys << *key.getIf<QString>();
    EXPECT_EQ(keys, (QStringList{"z", "a", "m"}));
    EXPECT_EQ(*decoded->getIf<EncodableMap>()->find("z"), EncodableValue(4));

    EXPECT_EQ(EncodableValue(EncodableMap{{"a", 1}, {"b", 2}}), EncodableValue(EncodableMap{{"b", 2}, {"a", 1}}));
    EXPECT_NE(EncodableValue(EncodableMap{{"a", 1}, {"b", 2}}), EncodableValue(EncodableMap{{"a", 1}, {"b", 3}}));
    EXPECT_NE(EncodableValue(EncodableMap{{"a", 1}}), EncodableValue(EncodableMap{{"a", 1}, {"b", 2}}));
}

TEST(EncodableValue, KindsStayApart)
{
    EXPECT_NE(EncodableValue(1), EncodableValue(1.0));
    EXPECT_NE(EncodableValue(0), EncodableValue(false));
    EXPECT_NE(EncodableValue("a"), EncodableValue(QByteArray("a")));
    EXPECT_NE(EncodableValue(), EncodableValue(EncodableList{}));
    EXPECT_TRUE(EncodableValue("text").getIf<QString>());  // a literal is a string, not a bool
}

TEST(StandardMethodCodec, AnswersOfEveryKind)
{
    const EncodableValue details = EncodableMap{{"retry", true}};
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("E_CODE", "went wrong", details)),
              MethodResponse::error("E_CODE", "went wrong", details));
    // A null message is written as null and read back as an empty message.
    const QByteArray nullMessage = StandardMethodCodec::encodeErrorEnvelope("E", QString());
    EXPECT_EQ(nullMessage, QByteArray("\x01\x07\x01" "E\x00\x00", 6));
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(nullMessage), MethodResponse::error("E"));

    EXPECT_TRUE(StandardMethodCodec::encodeNotImplementedEnvelope().isEmpty());
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(QByteArray()), MethodResponse::notImplemented());
    const QString reason = QStringLiteral("Unsupported macOS menu action: foo");
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeNotImplementedEnvelope(reason)),
              MethodResponse::notImplemented(reason));

    for (const MethodResponse &response :
         {MethodResponse::success(7), MethodResponse::error("c", "m", 1), MethodResponse::notImplemented(),
          MethodResponse::notImplemented("why")}) {
        EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeResponse(response)), response);
    }
}

TEST(StandardMethodCodec, ReadsAnErrorEnvelopeWithATrailingStackTrace)
{
    QByteArray bytes = StandardMethodCodec::encodeErrorEnvelope("E", "m", 1);
    bytes += StandardMessageCodec::encode("stack");
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(bytes), MethodResponse::error("E", "m", 1));
}

struct MalformedCase {
    const char *name;
    QByteArray bytes;
};

void PrintTo(const MalformedCase &testCase, std::ostream *out)
{
    *out << testCase.name << " " << testCase.bytes.toHex().constData();
}

class MalformedValue : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedValue, IsRefusedWithAReason)
{
    QString reason;
    EXPECT_FALSE(StandardMessageCodec::decode(GetParam().bytes, &reason).has_value());
    EXPECT_FALSE(reason.isEmpty());
    // The same bytes as a call's arguments, and as an answer's result, are refused too.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode("m") + GetParam().bytes));
    const MethodResponse response = StandardMethodCodec::decodeEnvelope(QByteArray(1, '\0') + GetParam().bytes);
    EXPECT_TRUE(response.isError());
    EXPECT_EQ(response.code, QString::fromLatin1(kBadMessageErrorCode));
}

QByteArray deepLists(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += QByteArray("\x0c\x01");
    return bytes + QByteArray(1, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, MalformedValue,
    ::testing::Values(MalformedCase{"empty", QByteArray()},
                      MalformedCase{"unknownType", QByteArray("\x63")},
                      MalformedCase{"typedListsAreNotSpoken", QByteArray("\x09\x00", 2)},
                      MalformedCase{"truncatedInt64", QByteArray("\x04\x01\x02")},
                      MalformedCase{"truncatedInt32", QByteArray("\x03\x01")},
                      MalformedCase{"truncatedDouble", QByteArray("\x06\0\0\0\0\0\0\0\0\0", 10)},
                      MalformedCase{"stringLongerThanMessage", QByteArray("\x07\x05hi")},
                      MalformedCase{"missingSize16", QByteArray("\x07\xfe\x01")},
                      MalformedCase{"hugeSize32", QByteArray("\x08\xff\xff\xff\xff\xff")},
                      MalformedCase{"hugeListCount", QByteArray("\x0c\xff\xff\xff\xff\x7f\x00", 7)},
                      MalformedCase{"listShortOfItems", QByteArray("\x0c\x03\x00\x00", 4)},
                      MalformedCase{"mapMissingValue", QByteArray("\x0d\x01\x07\x01k")},
                      MalformedCase{"strayBytes", QByteArray("\x00\x00", 2)},
                      MalformedCase{"tooDeep", deepLists(StandardMessageCodec::kMaxDepth + 2)}),
    [](const ::testing::TestParamInfo<MalformedCase> &info) { return std::string(info.param.name); });

TEST(StandardMethodCodec, RefusesCallsAndEnvelopesOfTheWrongShape)
{
    QString reason;
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode(5), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode("only a name")));

    for (const QByteArray &bytes : {QByteArray("\x03"), QByteArray("\x01\x04\0\0\0\0\0\0\0\0", 10),
                                    QByteArray("\x01\x07\x01" "E\x04\0\0\0\0\0\0\0\0\x00", 14),
                                    QByteArray("\x02\x04\0\0\0\0\0\0\0\0", 10), QByteArray("\x01")}) {
        const MethodResponse response = StandardMethodCodec::decodeEnvelope(bytes);
        EXPECT_TRUE(response.isError()) << bytes.toHex().constData();
        EXPECT_EQ(response.code, QString::fromLatin1(kBadMessageErrorCode)) << bytes.toHex().constData();
    }
}

}  // namespace
}  // namespace dorvo::engine
