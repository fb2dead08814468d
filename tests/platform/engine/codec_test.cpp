/*
 * Checks the binary codec for values, method calls and answer envelopes, along with the equality
 * and key rules of EncodableMap. Round-trip cases pass through the bare value, a call and both
 * envelope kinds, because the surrounding bytes change the padding of doubles. Literal byte
 * strings pin the wire form, so an encoder and decoder that are wrong in the same way still fail.
 * The map tests run at several sizes to cover both ways of finding a key, and malformed input must
 * yield a reason or an error answer, not a value.
 */
#include "engine_test_support.h"

#include <dorvo/engine/standard_codec.h>

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace dorvo::engine {
namespace {

struct RoundTripCase {
    // Becomes the suffix of the generated test name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char *name;
    EncodableValue value;
};

// GoogleTest finds PrintTo through the argument's namespace and uses it in failure messages, so a
// 70000-character case shows up as its short name.
void PrintTo(const RoundTripCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

// Wraps an empty list depth times, giving depth + 1 lists in all: nested(0) is [] and nested(2) is
// [[[]]].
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
    // The index must match as well, so a value comes back as the kind it was sent as.
    EXPECT_EQ(decoded->index(), value.index());

    // After a method name of odd length, so doubles sit behind padding.
    const MethodCall call{QStringLiteral("abc"), value};
    // "abc" takes 5 bytes (type, size, three letters), so a double's type byte lands at offset 5
    // and needs 2 bytes of padding to reach 8, where a bare double needs 7.
    const std::optional<MethodCall> decodedCall =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
    ASSERT_TRUE(decodedCall.has_value());
    EXPECT_EQ(*decodedCall, call);

    // The envelopes shift the value again. After the single status byte, a double's type sits at
    // offset 1 with 6 bytes of padding; in the error envelope, status, "E" and "m" take 7 bytes,
    // so the number starts at 8 with no padding.
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(value)),
              MethodResponse::success(value));
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(
                  StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("E"), QStringLiteral("m"), value)),
              MethodResponse::error(QStringLiteral("E"), QStringLiteral("m"), value));
}

// The sizes sit at the edges of the length encoding: 254 characters is the first length that no
// longer fits the one-byte form, and 70000 is beyond uint16 and needs the four-byte form.
// bytesWithZeros passes its length explicitly because a plain literal would end at its first zero
// byte. deepestAllowed goes right up to the depth limit; the tooDeep case further down goes past
// it.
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
    // An integer is written as 64 bits even when it is small. The explicit length 9 is needed
    // because QByteArray would otherwise stop at the first zero byte.
    EXPECT_EQ(StandardMessageCodec::encode(1), QByteArray("\x04\x01\0\0\0\0\0\0\0", 9));
    // The type byte is at offset 0, so 7 zero bytes bring the number to offset 8; 1.0 is then six
    // zero bytes, f0 and 3f, for 16 bytes in total.
    EXPECT_EQ(StandardMessageCodec::encode(1.0), QByteArray("\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\xf0\x3f", 16));
    EXPECT_EQ(StandardMessageCodec::encode("hi"), QByteArray("\x07\x02hi"));
    EXPECT_EQ(StandardMessageCodec::encode(QByteArray("\x05")), QByteArray("\x08\x01\x05"));
    EXPECT_EQ(StandardMessageCodec::encode(EncodableList{EncodableValue()}), QByteArray("\x0c\x01\x00", 3));
    // Type, entry count 1, then the key "k" as a complete string value followed by false as 02.
    EXPECT_EQ(StandardMessageCodec::encode(EncodableMap{{"k", false}}), QByteArray("\x0d\x01\x07\x01k\x02"));
    // 300 is 0x012c, so the marker fe is followed by 2c 01, low byte first.
    EXPECT_EQ(StandardMessageCodec::encode(QString(300, QLatin1Char('a'))).left(4), QByteArray("\x07\xfe\x2c\x01"));
    // 70000 is 0x00011170 and too large for uint16, so the marker is ff and four size bytes
    // follow: 70 11 01 00.
    EXPECT_EQ(StandardMessageCodec::encode(QString(70000, QLatin1Char('a'))).left(6),
              QByteArray("\x07\xff\x70\x11\x01\x00", 6));
}

TEST(StandardMessageCodec, ReadsInt32AsAnInteger)
{
    // The encoder writes 64-bit integers, but a peer may send type 3 with four bytes. It must
    // decode to the same integer kind, with the sign extended: fe ff ff ff is -2.
    EXPECT_EQ(StandardMessageCodec::decode(QByteArray("\x03\xfe\xff\xff\xff", 5)), EncodableValue(-2));
}

TEST(StandardMessageCodec, NaNSurvivesTheTrip)
{
    const auto decoded = StandardMessageCodec::decode(
        StandardMessageCodec::encode(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(decoded && decoded->getIf<double>());
    // NaN equals nothing, so EXPECT_EQ on the value could not pass; isnan is the usable check.
    EXPECT_TRUE(std::isnan(*decoded->getIf<double>()));
}

TEST(EncodableMap, KeepsInsertionOrderOnTheWireAndComparesRegardlessOfOrder)
{
    EncodableMap map{{"z", 1}, {"a", 2}};
    map.insert("m", 3);
    // Only the value changes, so z stays first and the order on the wire is z, a, m.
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
    // A map that merely contains all entries of the other is not equal to it.
    EXPECT_NE(EncodableValue(EncodableMap{{"a", 1}}), EncodableValue(EncodableMap{{"a", 1}, {"b", 2}}));
}

// Keys that only some notions of sameness would fold: the codec keeps kinds apart, treats 0.0 and
// -0.0 as one number, maps as keys regardless of order, and NaN as never equal (not even to itself).
struct KeyCase {
    const char *name;
    // Filler entries placed before the keys under test: without them the first keys are found by
    // a scan of a small map, with them every key goes through a map's hash index.
    int filler;
};

void PrintTo(const KeyCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

// A map on the wire as another peer may send it: entries in the given order, repeats included.
QByteArray wireMap(const std::vector<EncodableMap::Entry> &entries)
{
    // Writes the bytes by hand because an EncodableMap would fold repeated keys before they could
    // reach the wire.
    QByteArray bytes("\x0d", 1);
    if (entries.size() < 254) {
        bytes += static_cast<char>(entries.size());
    } else {
        // Counts from 254 up to 65535 use the marker fe and two bytes, low one first. With 5000
        // fillers and 6 more entries the count is 5006, or 0x138e, written as 8e 13.
        bytes += '\xfe';
        bytes += static_cast<char>(entries.size() & 0xff);
        bytes += static_cast<char>(entries.size() >> 8);
    }
    for (const auto &[key, value] : entries) {
        // Doubles align to the message start; encoding each on its own would misplace padding.
        EXPECT_FALSE(key.getIf<double>() || value.getIf<double>()) << "use wireMap for non-double entries only";
        bytes += StandardMessageCodec::encode(key) + StandardMessageCodec::encode(value);
    }
    return bytes;
}

// Keys run from filler-0 to filler-(count - 1), each mapped to its own number, which lets a test
// recompute the expected value from the key.
std::vector<EncodableMap::Entry> fillerEntries(int count)
{
    std::vector<EncodableMap::Entry> entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back(QStringLiteral("filler-%1").arg(i), i);
    return entries;
}

// Lists the keys in iteration order as debug text, in which a string appears within quotes; the
// expected names therefore carry quotes too.
QStringList keyNames(const EncodableMap &map)
{
    QStringList names;
    for (const auto &[key, value] : map)
        names << toDebugString(key);
    return names;
}

class MapKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MapKeys, ARepeatedKeyOnTheWireKeepsItsFirstPlaceAndTakesTheLastValue)
{
    // Without filler, the wire order a, b, a, filler-0, c, a must fold to a, b, filler-0, c, with
    // a holding 5. With filler, filler-0 is already in first place, so it only takes the value
    // "again" and adds no entry at the end.
    std::vector<EncodableMap::Entry> entries = fillerEntries(GetParam().filler);
    entries.emplace_back("a", 1);
    entries.emplace_back("b", 2);
    entries.emplace_back("a", 3);
    entries.emplace_back(QStringLiteral("filler-0"), "again");  // repeats a filler when there is one
    entries.emplace_back("c", 4);
    entries.emplace_back("a", 5);

    const std::optional<EncodableValue> decoded = StandardMessageCodec::decode(wireMap(entries));
    ASSERT_TRUE(decoded && decoded->getIf<EncodableMap>());
    const EncodableMap &map = *decoded->getIf<EncodableMap>();

    QStringList expected;
    for (int i = 0; i < GetParam().filler; ++i)
        expected << QStringLiteral("\"filler-%1\"").arg(i);
    if (GetParam().filler == 0)
        expected << QStringLiteral("\"a\"") << QStringLiteral("\"b\"") << QStringLiteral("\"filler-0\"")
                 << QStringLiteral("\"c\"");
    else
        expected << QStringLiteral("\"a\"") << QStringLiteral("\"b\"") << QStringLiteral("\"c\"");
    EXPECT_EQ(keyNames(map), expected);
    EXPECT_EQ(*map.find("a"), EncodableValue(5));
    EXPECT_EQ(*map.find("b"), EncodableValue(2));
    // The last value wins here too, whether filler-0 was new or replaced the number 0.
    EXPECT_EQ(*map.find(QStringLiteral("filler-0")), EncodableValue("again"));
    // Written back, the folded map is what the next reader sees.
    EXPECT_EQ(StandardMessageCodec::decode(StandardMessageCodec::encode(map)), EncodableValue(map));
}

TEST_P(MapKeys, KindsZeroesNestedKeysAndNaNFollowValueEquality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EncodableMap map;
    for (auto &[key, value] : fillerEntries(GetParam().filler))
        map.insert(key, value);
    // The next five keys look alike as 1 or "1" but differ in kind, so each must get its own
    // entry.
    map.insert(1, "int");
    map.insert(1.0, "double");
    map.insert("1", "string");
    map.insert(QByteArray("1"), "bytes");
    map.insert(true, "bool");
    map.insert(EncodableValue(), "null");
    map.insert(0.0, "zero");
    // Equal keys must land in the same hash bucket even though the bits of 0.0 and -0.0 differ, so
    // this replaces the value of the entry above.
    map.insert(-0.0, "negative zero");
    map.insert(EncodableMap{{"x", 1}, {"y", EncodableList{2, "z"}}}, "map");
    // A map used as a key must hash the same whatever its entry order; otherwise this insert would
    // add an entry instead of replacing one.
    map.insert(EncodableMap{{"y", EncodableList{2, "z"}}, {"x", 1}}, "same map, other order");
    map.insert(EncodableList{1, 2}, "list");
    map.insert(EncodableList{2, 1}, "reversed list");
    map.insert(nan, "first NaN");
    map.insert(nan, "second NaN");
    map.insert(EncodableList{nan}, "list holding NaN");

    const std::size_t filler = static_cast<std::size_t>(GetParam().filler);
    // Two NaN keys stay apart: a key that equals nothing cannot be found again to be replaced.
    EXPECT_EQ(map.size(), filler + 13);
    EXPECT_EQ(*map.find(1), EncodableValue("int"));
    EXPECT_EQ(*map.find(1.0), EncodableValue("double"));
    EXPECT_EQ(*map.find("1"), EncodableValue("string"));
    EXPECT_EQ(*map.find(QByteArray("1")), EncodableValue("bytes"));
    EXPECT_EQ(*map.find(true), EncodableValue("bool"));
    EXPECT_FALSE(map.contains(false));
    EXPECT_EQ(*map.find(EncodableValue()), EncodableValue("null"));
    EXPECT_EQ(*map.find(0.0), EncodableValue("negative zero"));
    EXPECT_EQ(*map.find(-0.0), EncodableValue("negative zero"));
    EXPECT_EQ(*map.find(EncodableMap{{"y", EncodableList{2, "z"}}, {"x", 1}}), EncodableValue("same map, other order"));
    // Sharing one entry with a stored map key is not enough for a match.
    EXPECT_FALSE(map.contains(EncodableMap{{"x", 1}}));
    EXPECT_EQ(*map.find(EncodableList{2, 1}), EncodableValue("reversed list"));
    // Both NaN entries count towards the size and can be iterated, but no lookup finds them. The
    // same goes for a list that holds a NaN.
    EXPECT_FALSE(map.contains(nan));
    EXPECT_FALSE(map.contains(EncodableList{nan}));
    for (std::size_t i = 0; i < filler; ++i)
        EXPECT_EQ(*map.find(QStringLiteral("filler-%1").arg(i)), EncodableValue(static_cast<qint64>(i)));

    // The same entries decoded from the wire fold the same way.
    const std::optional<EncodableValue> decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(map));
    ASSERT_TRUE(decoded && decoded->getIf<EncodableMap>());
    // Compares key names instead of the maps, which the NaN keys make unequal even after a perfect
    // round trip. It also shows that decoding kept the order and both NaN entries.
    EXPECT_EQ(keyNames(*decoded->getIf<EncodableMap>()), keyNames(map));
}

TEST_P(MapKeys, EqualityIgnoresOrderButNotContent)
{
    // The two extra entries bring in a nested map as a value and a list as a key, so comparison
    // has to go below the top level.
    std::vector<EncodableMap::Entry> entries = fillerEntries(GetParam().filler);
    entries.emplace_back("nested", EncodableMap{{"a", EncodableList{1, 2}}});
    entries.emplace_back(EncodableList{"k"}, 2.5);

    EncodableMap forward;
    for (const auto &[key, value] : entries)
        forward.insert(key, value);
    EncodableMap backward;
    // Inserts the same entries from last to first, so every lookup made by the comparison meets a
    // different position.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        backward.insert(it->first, it->second);
    EXPECT_EQ(EncodableValue(forward), EncodableValue(backward));

    EncodableMap changedValue = backward;
    // Same keys and same size, and only the order inside a nested list differs. Lists are ordered,
    // unlike maps, so this counts as a change.
    changedValue.insert("nested", EncodableMap{{"a", EncodableList{2, 1}}});
    EXPECT_NE(EncodableValue(forward), EncodableValue(changedValue));
    // The copy kept its own index: the original still holds the old value.
    EXPECT_EQ(EncodableValue(forward), EncodableValue(backward));

    EncodableMap changedKey;
    // Renames a single key and leaves the size alone, so the difference has to be found by key and
    // not by count.
    for (const auto &[key, value] : entries)
        changedKey.insert(key == EncodableValue("nested") ? EncodableValue("other") : key, value);
    EXPECT_NE(EncodableValue(forward), EncodableValue(changedKey));

    // A NaN anywhere makes a map unequal to everything, itself included.
    EncodableMap withNaN = forward;
    // Replaces the value of the existing nested key. Comparing the map with itself then rules out
    // a shortcut that treats the same object as equal.
    withNaN.insert("nested", std::numeric_limits<double>::quiet_NaN());
    EXPECT_NE(EncodableValue(withNaN), EncodableValue(withNaN));
}

TEST_P(MapKeys, CopiesAndMovesKeepFindingEveryKey)
{
    EncodableMap original;
    for (auto &[key, value] : fillerEntries(GetParam().filler))
        original.insert(key, value);
    original.insert("last", true);

    // Adding to the copy must leave the original's entries and lookups alone, so the two cannot
    // share state that an insert changes.
    EncodableMap copy = original;
    copy.insert("only in the copy", 1);
    EXPECT_TRUE(copy.contains("last"));
    EXPECT_FALSE(original.contains("only in the copy"));

    EncodableMap assigned;
    // An entry present before the assignment must be gone afterwards, from lookups as well as from
    // the entries.
    assigned.insert("replaced", 0);
    assigned = copy;
    EXPECT_FALSE(assigned.contains("replaced"));
    EXPECT_TRUE(assigned.contains("only in the copy"));

    EncodableMap moved = std::move(copy);
    EXPECT_TRUE(moved.contains("only in the copy"));
    // The original holds the fillers and "last"; the copy added one more key, so 40 fillers give
    // 41 and 42.
    EXPECT_EQ(moved.size(), original.size() + 1);
    for (const auto &[key, value] : original)
        EXPECT_EQ(*moved.find(key), value);
}

// Size 0 keeps the lookups in a small map and 40 moves them to the hash index. 5000 also pushes
// the entry count on the wire past the one-byte form.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MapKeys,
    ::testing::Values(KeyCase{"noFiller", 0}, KeyCase{"someFiller", 40}, KeyCase{"thousandsOfFiller", 5000}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST(EncodableValue, KindsStayApart)
{
    EXPECT_NE(EncodableValue(1), EncodableValue(1.0));
    EXPECT_NE(EncodableValue(0), EncodableValue(false));
    EXPECT_NE(EncodableValue("a"), EncodableValue(QByteArray("a")));
    EXPECT_NE(EncodableValue(), EncodableValue(EncodableList{}));
    // C++ prefers the built-in conversion from a character pointer to bool over a class conversion
    // to QString, so text literals need explicit handling in EncodableValue.
    EXPECT_TRUE(EncodableValue("text").getIf<QString>());  // a literal is a string, not a bool
}

TEST(StandardMethodCodec, AnswersOfEveryKind)
{
    const EncodableValue details = EncodableMap{{"retry", true}};
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("E_CODE", "went wrong", details)),
              MethodResponse::error("E_CODE", "went wrong", details));
    // A null message is written as null and read back as an empty message.
    const QByteArray nullMessage = StandardMethodCodec::encodeErrorEnvelope("E", QString());
    // Status 01, the code as a one-letter string, then null for the message and null for the
    // omitted details. The literal is split before E because E is a hex digit and would otherwise
    // become part of the \x01 escape.
    EXPECT_EQ(nullMessage, QByteArray("\x01\x07\x01" "E\x00\x00", 6));
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(nullMessage), MethodResponse::error("E"));

    // An empty message stands for "not implemented" without a reason; giving a reason requires a
    // real envelope.
    EXPECT_TRUE(StandardMethodCodec::encodeNotImplementedEnvelope().isEmpty());
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(QByteArray()), MethodResponse::notImplemented());
    const QString reason = QStringLiteral("Unsupported macOS menu action: foo");
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeNotImplementedEnvelope(reason)),
              MethodResponse::notImplemented(reason));

    // encodeResponse has to choose the matching envelope for each kind, and the reason must
    // survive in the last one.
    for (const MethodResponse &response :
         {MethodResponse::success(7), MethodResponse::error("c", "m", 1), MethodResponse::notImplemented(),
          MethodResponse::notImplemented("why")}) {
        EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeResponse(response)), response);
    }
}

TEST(StandardMethodCodec, ReadsAnErrorEnvelopeWithATrailingStackTrace)
{
    QByteArray bytes = StandardMethodCodec::encodeErrorEnvelope("E", "m", 1);
    // Some peers send a fourth value after code, message and details. It is accepted and dropped,
    // although stray bytes after a bare value are refused. Appending it separately works because
    // strings, unlike doubles, need no alignment.
    bytes += StandardMessageCodec::encode("stack");
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(bytes), MethodResponse::error("E", "m", 1));
}

struct MalformedCase {
    const char *name;
    QByteArray bytes;
};

// Adds the bytes in hex, so a failure shows the exact input.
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

// Builds the bytes directly, so the test does not depend on how the encoder treats values that are
// too deep. deepLists(2) gives 0c 01 0c 01 00: a list of one list holding null.
QByteArray deepLists(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += QByteArray("\x0c\x01");
    return bytes + QByteArray(1, '\0');
}

// The huge sizes announce far more than the few bytes present, so a decoder has to check them
// against what remains before it reserves memory or loops. strayBytes is a complete null with one
// byte left over: a value must use up the whole message.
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
    // A call must begin with a string, so the integer 5 cannot be its method name.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode(5), &reason));
    EXPECT_FALSE(reason.isEmpty());
    // The arguments must be present on the wire, even if only as a null value.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode("only a name")));

    // In turn: an unknown status byte, an error whose code is an integer, an error whose message
    // is an integer, status 02 followed by an integer, and an error with nothing after its status.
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
