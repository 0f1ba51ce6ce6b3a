/*
 * Tests the hex-colour helpers. colorWithHexColorString takes six hex digits with an optional "#"
 * or "0x" prefix and a caller's alpha. colorWithHexString also takes three, four and eight digits,
 * and hexStringTransformFromThreeCharacters and hexValueToUnsigned are also checked. Every
 * component is compared within kEps.
 */
#include <gtest/gtest.h>

#include "ui/UIColor+Hex.h"

namespace {

constexpr double kEps = 1e-6;

// The ASSERT returns only from this helper on an empty optional, so the calling test continues
// with its other cases.
void expectColor(const std::optional<gfx::Color>& c, double r, double g, double b, double a) {
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->r, r, kEps);
    EXPECT_NEAR(c->g, g, kEps);
    EXPECT_NEAR(c->b, b, kEps);
    EXPECT_NEAR(c->a, a, kEps);
}

TEST(HexColorTest, SixDigitTexts) {
    // Prefixes and letter case do not matter. A wrong digit count or an empty text gives opaque
    // black, whatever alpha was passed.
    const struct {
        const char* text;
        double r, g, b, a;
    } cases[] = {
        {"#ffffff", 1, 1, 1, 0.5},
        {"0xFFFFFF", 1, 1, 1, 0.5},
        {"FF0000", 1, 0, 0, 0.5},
        {"f2f2f2", 242 / 255.0, 242 / 255.0, 242 / 255.0, 0.5},
        {"#zz8000", 0, 128 / 255.0, 0, 0.5},  // a pair that does not scan is 0
        // Unusable texts give plain (opaque) black.
        {"fff", 0, 0, 0, 1},
        {"#fffffff", 0, 0, 0, 1},
        {"", 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectColor(colorWithHexColorString(c.text, 0.5f), c.r, c.g, c.b, c.a);
    }
}

TEST(HexColorTest, TextsWithOptionalAlpha) {
    expectColor(colorWithHexString("f00"), 1, 0, 0, 1);
    // Four and eight digits put alpha first: in "#8f00" the digit 8 becomes alpha 0x88 and f
    // becomes full red. Five digits fall back to opaque white, and an empty text gives no colour.
    expectColor(colorWithHexString("#8f00"), 1, 0, 0, 0x88 / 255.0);
    expectColor(colorWithHexString("80ff0000"), 1, 0, 0, 0x80 / 255.0);
    expectColor(colorWithHexString("#12345"), 1, 1, 1, 1);
    expectColor(colorWithHexString("#00ff00"), 0, 1, 0, 1);
    EXPECT_FALSE(colorWithHexString("").has_value());

    // Six digits take the passed alpha.
    expectColor(colorWithHexString("#0000ff", 0.25), 0, 0, 1, 0.25);
    expectColor(colorWithHexString("abcd", 0.25), 1, 1, 1, 1);  // other lengths: white, alpha 1
    EXPECT_FALSE(colorWithHexString("", 0.25).has_value());
}

TEST(HexColorTest, Helpers) {
    EXPECT_EQ(hexStringTransformFromThreeCharacters("#abc"), "#aabbcc");
    EXPECT_EQ(hexStringTransformFromThreeCharacters("#abcd"), "#abcd");
    // Reads the leading hex digits and stops at the first other character. It gives 0 when there
    // are none and caps an overflowing value at 0xFFFFFFFF.
    EXPECT_EQ(hexValueToUnsigned("0x1F"), 0x1Fu);
    EXPECT_EQ(hexValueToUnsigned("ff zz"), 0xFFu);
    EXPECT_EQ(hexValueToUnsigned("zz"), 0u);
    EXPECT_EQ(hexValueToUnsigned("1ffffffff"), 0xFFFFFFFFu);
}

}  // namespace
