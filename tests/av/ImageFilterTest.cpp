/*
 * Checks the four named looks against a 64×4 palette: a grey ramp, red to green, blue to green,
 * and warm tones. The helpers take 8-bit channels from pixels packed with alpha in the top byte
 * and red, green and blue below it. Chroma is the spread between the largest and smallest channel.
 * Each look has a lambda that checks one property on every input/output pixel pair, and every
 * output pixel must stay fully opaque.
 */
#include "platform/av/ImageFilter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using av::ImageFilter;

int red(std::uint32_t p) {
    return int(p >> 16 & 0xFF);
}
int green(std::uint32_t p) {
    return int(p >> 8 & 0xFF);
}
int blue(std::uint32_t p) {
    return int(p & 0xFF);
}
int chroma(std::uint32_t p) {
    // Greys give 0. For example (200, 120, 40) gives 160.
    return std::max({red(p), green(p), blue(p)}) - std::min({red(p), green(p), blue(p)});
}

// One pixel of each colour of a small palette, ramps included.
std::shared_ptr<gfx::PixelBuffer> palette() {
    auto f = std::make_shared<gfx::PixelBuffer>(64, 4);
    for (int x = 0; x < 64; ++x) {
        // v runs from 3 to 255 in steps of 4 across the 64 columns, so the grey ramp ends at full
        // white in column 63.
        const std::uint32_t v = std::uint32_t(x * 4 + 3);
        f->pixels[size_t(x)] = 0xFF000000u | v << 16 | v << 8 | v;                  // grey ramp
        f->pixels[size_t(64 + x)] = 0xFF000000u | v << 16 | (255 - v) << 8 | 40;    // red to green
        f->pixels[size_t(128 + x)] = 0xFF000000u | 30 << 16 | v << 8 | (255 - v);   // blue to green
        f->pixels[size_t(192 + x)] = 0xFF000000u | 200 << 16 | 120 << 8 | (v / 2);  // warm tones
    }
    return f;
}

TEST(ImageFilterTest, LooksByNameAndWhatEachDoes) {
    EXPECT_EQ(ImageFilter::filterNames().size(), 4u);
    // The lookup matches whole names exactly: a different case, another filter's name, or the
    // empty string all give null.
    for (const char* unknown : {"", "CISepiaTone", "CIPhotoEffectnoir", "美颜"})
        EXPECT_FALSE(ImageFilter::named(unknown)) << unknown;

    const auto in = palette();
    struct Case {
        const char* name;
        std::function<void(std::uint32_t in, std::uint32_t out)> expect;
    };
    const Case cases[] = {
        {"CIPhotoEffectNoir",
         [](std::uint32_t, std::uint32_t out) {
             EXPECT_EQ(red(out), green(out));
             EXPECT_EQ(green(out), blue(out));
         }},
        {"CIPhotoEffectChrome",
         [](std::uint32_t in, std::uint32_t out) {
             // Only mid-saturation inputs are checked, where there is room for the look to add
             // saturation.
             if (chroma(in) > 60 && chroma(in) < 200) {
                 EXPECT_GT(chroma(out), chroma(in));
             }
         }},
        {"CIPhotoEffectInstant",
         [](std::uint32_t in, std::uint32_t out) {
             if (chroma(in) == 0) {
                 EXPECT_GT(red(out), blue(out));  // greys turn warm
             }
             EXPECT_GE(red(out), 20);  // no black stays black
         }},
        {"CIPhotoEffectTransfer",
         [](std::uint32_t in, std::uint32_t out) {
             // Only greys above 30 are checked, since the darkest ones may be too dark to tint.
             if (chroma(in) == 0 && red(in) > 30) {
                 EXPECT_GT(red(out), blue(out) + 10);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto look = ImageFilter::named(c.name);
        ASSERT_TRUE(look);
        auto out = look->apply(in);
        ASSERT_EQ(out->pixels.size(), in->pixels.size());
        for (size_t i = 0; i < in->pixels.size(); ++i) {
            EXPECT_EQ(out->pixels[i] >> 24, 0xFFu);
            c.expect(in->pixels[i], out->pixels[i]);
        }
    }
    // Deep blacks: the darkest greys go to black, white stays white.
    auto noir = ImageFilter::named("CIPhotoEffectNoir")->apply(in);
    // Column 0 is grey 3, which must become pure black. Column 63 is white (255), which must stay
    // at least 250.
    EXPECT_EQ(red(noir->pixels[0]), 0);
    EXPECT_GE(red(noir->pixels[63]), 250);
}

}  // namespace
