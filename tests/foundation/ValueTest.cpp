/*
 * Tests foundation's text and JSON conversions. The free functions read a number or boolean from
 * the start of a text, and Value wraps a parsed nlohmann::json reply so any member, index or kind
 * can be read without throwing. One table drives both the free functions and Value over a JSON
 * string, so the two paths must agree. Absent members, JSON null and empty texts are told apart.
 * Numbers print as formatNumber formats them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>

#include "platform/foundation/Value.h"

using foundation::Value;
using nlohmann::json;

namespace {

// One text with its expected long long reading, its int reading and its boolean reading.
struct TextCase {
    const char* text;
    long long asLongLong;
    int asInt;
    bool asBool;
};

// What the platform's text accessors read from the start of a text.
const TextCase kTextCases[] = {
    {"12", 12, 12, true},
    {"12abc", 12, 12, true},
    {"abc", 0, 0, false},
    {"", 0, 0, false},
    {"   42", 42, 42, true},
    {"\t\n 7", 7, 7, true},
    {"-5", -5, -5, true},
    {"+7", 7, 7, true},
    {"- 5", 0, 0, false},
    {"1.9", 1, 1, true},
    {"0", 0, 0, false},
    {"007", 7, 7, true},
    {"-0", 0, 0, false},
    {"2147483648", 2147483648LL, INT_MAX, true},
    {"-2147483649", -2147483649LL, INT_MIN, true},
    {"9223372036854775807", LLONG_MAX, INT_MAX, true},
    {"9223372036854775808", LLONG_MAX, INT_MAX, true},
    {"99999999999999999999999", LLONG_MAX, INT_MAX, true},
    {"-9223372036854775808", LLONG_MIN, INT_MIN, true},
    {"-99999999999999999999999", LLONG_MIN, INT_MIN, true},
    {"true", 0, 0, true},
    {"TRUE", 0, 0, true},
    {"yes", 0, 0, true},
    {"YES", 0, 0, true},
    {"false", 0, 0, false},
    {"no", 0, 0, false},
    {"0.5", 0, 0, false},
};

}  // namespace

TEST(ValueTest, TextsReadAsNumbersAndBooleans) {
    for (const auto& c : kTextCases) {
        SCOPED_TRACE(c.text);
        // Readings past the long long range saturate: "9223372036854775808" and every longer run
        // of nines give LLONG_MAX.
        EXPECT_EQ(foundation::longLongValue(c.text), c.asLongLong);
        // The int reading clamps rather than wraps, so "2147483648" gives INT_MAX while the long
        // long reading keeps 2147483648.
        EXPECT_EQ(foundation::intValue(c.text), c.asInt);
        // The table treats a text as true when it is "true" or "yes" in either case or starts with
        // a non-zero integer, so "1.9" is true while "0.5" and "-0" are false.
        EXPECT_EQ(foundation::boolValue(c.text), c.asBool);
        // The same rules apply to a text inside a reply.
        json j = c.text;
        EXPECT_EQ(Value(j).longLongValue(), c.asLongLong);
        EXPECT_EQ(Value(j).intValue(), c.asInt);
        EXPECT_EQ(Value(j).boolValue(), c.asBool);
    }
}

// Doubles are read from the start of the text: "1e" stops before an exponent without digits and
// gives 1, and "1e-400" underflows to 0.
TEST(ValueTest, TextsReadAsDoubles) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"3.25", 3.25}, {"  -0.5x", -0.5}, {"+.5", 0.5}, {"1e3", 1000.0}, {"1e", 1.0},
        {"abc", 0.0},   {".", 0.0},        {"", 0.0},    {"12abc", 12.0}, {"1e-400", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(foundation::doubleValue(c.text), c.expected);
    }
    // Values too large for a double read as infinity with their sign.
    EXPECT_TRUE(std::isinf(foundation::doubleValue("1e400")));
    EXPECT_TRUE(std::isinf(foundation::doubleValue("-1e400")));
}

TEST(ValueTest, JsonNumbersConvert) {
    const json reply = json::parse(R"({
        "int": 42, "negative": -3, "real": 3.99, "negReal": -3.99, "huge": 1e30,
        "unsignedHuge": 18446744073709551615, "t": true, "f": false, "zero": 0,
        "big": 5000000000
    })");
    Value v(reply);
    EXPECT_EQ(v["int"].intValue(), 42);
    EXPECT_EQ(v["negative"].longLongValue(), -3);
    EXPECT_EQ(v["real"].longLongValue(), 3);  // truncated, not rounded
    EXPECT_EQ(v["negReal"].intValue(), -3);
    // 1e30 and the largest unsigned 64-bit value both saturate at LLONG_MAX.
    EXPECT_EQ(v["huge"].longLongValue(), LLONG_MAX);
    EXPECT_EQ(v["unsignedHuge"].longLongValue(), LLONG_MAX);
    // 5000000000 fits a long long but clamps to INT_MAX as an int.
    EXPECT_EQ(v["big"].intValue(), INT_MAX);
    EXPECT_EQ(v["big"].longLongValue(), 5000000000LL);
    EXPECT_EQ(v["t"].intValue(), 1);
    EXPECT_TRUE(v["t"].boolValue());
    EXPECT_FALSE(v["f"].boolValue());
    EXPECT_FALSE(v["zero"].boolValue());
    // Any non-zero number, 3.99 included, reads as true.
    EXPECT_TRUE(v["real"].boolValue());
    EXPECT_DOUBLE_EQ(v["int"].doubleValue(), 42.0);
}

TEST(ValueTest, NullAbsentAndEmptyAreTold) {
    const json reply = json::parse(R"({"n": null, "e": "", "blank": " ", "s": "x", "list": []})");
    Value v(reply);
    // A missing member is absent but not null, while a JSON null member exists and is null.
    EXPECT_TRUE(v["missing"].isAbsent());
    EXPECT_FALSE(v["missing"].isNull());
    EXPECT_TRUE(v["n"].exists());
    EXPECT_TRUE(v["n"].isNull());

    EXPECT_TRUE(foundation::isNullOrEmpty(v["missing"]));
    EXPECT_TRUE(foundation::isNullOrEmpty(v["n"]));
    EXPECT_TRUE(foundation::isNullOrEmpty(v["e"]));
    // A single space and an empty list both count as non-empty.
    EXPECT_FALSE(foundation::isNullOrEmpty(v["blank"]));
    EXPECT_FALSE(foundation::isNullOrEmpty(v["s"]));
    EXPECT_FALSE(foundation::isNullOrEmpty(v["list"]));

    // description tells the two apart: "(null)" for an absent member, "<null>" for JSON null.
    EXPECT_EQ(v["missing"].description(), "(null)");
    EXPECT_EQ(v["n"].description(), "<null>");
    EXPECT_EQ(v["n"].stringValue(), "");
    // stringValue flattens null to an empty text, whereas string() reports no value at all.
    EXPECT_FALSE(v["n"].string().has_value());
}

TEST(ValueTest, UnexpectedKindsNeverThrow) {
    const json reply = json::parse(R"({"obj": {"a": 1}, "list": [1, "2", null], "s": "x"})");
    Value v(reply);
    // Wrong kinds read as zero values, and indexing into a text or past a list's end gives an
    // absent value instead of an exception.
    EXPECT_NO_THROW({
        EXPECT_EQ(v["obj"].intValue(), 0);
        EXPECT_EQ(v["list"].longLongValue(), 0);
        EXPECT_FALSE(v["obj"].boolValue());
        EXPECT_EQ(v["obj"].stringValue(), "");
        EXPECT_TRUE(v["s"]["deeper"]["still"].isAbsent());
        EXPECT_TRUE(v["s"][3].isAbsent());
        EXPECT_TRUE(v["list"][7].isAbsent());
        EXPECT_EQ(v["list"][1].intValue(), 2);
        EXPECT_TRUE(v["list"][2].isNull());
        EXPECT_EQ(v["obj"]["a"].intValue(), 1);
        EXPECT_EQ(v["list"].size(), 3u);
        EXPECT_EQ(v["s"].size(), 0u);
        EXPECT_EQ(Value()["x"].doubleValue(), 0.0);
    });
    const json notAnObject = json::parse("[1,2]");
    // Looking up a key in an array gives absent, not an error.
    EXPECT_TRUE(Value(notAnObject)["status"].isAbsent());
}

// Whole doubles print with no decimal point, exponents carry a sign and two digits, up to 17
// significant digits survive, booleans print as 1 or 0 and texts print unquoted; 1e16 still prints
// in full where 1e20 switches to exponent form.
TEST(ValueTest, NumbersPrintAsThePlatformFormatsThem) {
    const struct {
        const char* json;
        const char* printed;
    } cases[] = {
        {"42", "42"},
        {"-7", "-7"},
        {"3.0", "3"},
        {"0.1", "0.1"},
        {"2.5", "2.5"},
        {"100.0", "100"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"0.3333333333333333", "0.3333333333333333"},
        {"1e20", "1e+20"},
        {"1.5e-7", "1.5e-07"},
        {"0.0001", "0.0001"},
        {"123456789012.5", "123456789012.5"},
        {"1e16", "10000000000000000"},
        {"true", "1"},
        {"false", "0"},
        {"\"text\"", "text"},
        {"18446744073709551615", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const json j = json::parse(c.json);
        EXPECT_EQ(Value(j).stringValue(), c.printed);
        EXPECT_EQ(Value(j).description(), c.printed);
    }
    // Negative zero keeps its sign.
    EXPECT_EQ(foundation::formatNumber(-0.0), "-0");
}
