#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/render/NamedImages.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

using gfx::Image;

namespace {

TEST(RenderNamedImagesTest, InitialsComeFromTheNamesWords) {
    const std::pair<std::string, std::string> cases[] = {
        {"tab_mine", "TM"},
        {"navBackIcon", "NB"},
        {"icon-share-wechat", "IS"},
        {"loading_0001", "L0"},
        {"logo", "L"},
        {"头像_default", "头D"},
        {"__", ""},
        {"", ""},
        {"HUD", "H"},
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(ui::placeholderInitials(name), initials) << name;
}

// Resources of the test's own, inside its fresh home.
class RenderNamedImagesBundleTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(foundation::FileManager::writeAtomically(
            dir / "images.json", R"({"default": {"width": 30, "height": 20},
                                     "images": {"tab_mine": {"width": 25, "height": 26},
                                                "logo": {"width": 80, "height": 40},
                                                "frame.png": {"width": 12, "height": 10}}})"));
        std::filesystem::create_directories(dir / "images");
        ASSERT_TRUE(
            Image::withColor(gfx::Color::red(), {8, 6})->writePng(dir / "images" / "logo.png"));
        // A blue square drawn on its own 6 × 6 box, a larger PNG of the same name beside it.
        const std::string square = R"(<svg xmlns="http://www.w3.org/2000/svg" width="6"
            height="6" viewBox="0 0 6 6"><rect width="6" height="6" fill="#0000ff"/></svg>)";
        ASSERT_TRUE(foundation::FileManager::writeAtomically(dir / "images" / "frame.svg", square));
        ASSERT_TRUE(foundation::FileManager::writeAtomically(dir / "images" / "burst.svg", square));
        ASSERT_TRUE(
            Image::withColor(gfx::Color::red(), {3, 3})->writePng(dir / "images" / "burst@2x.png"));
        ASSERT_TRUE(
            foundation::FileManager::writeAtomically(dir / "images" / "broken.svg", "<svg"));
        ui::installNamedImageProvider();
    }
    void TearDown() override {
        Image::setNamedImageProvider({});
        ui::Screen::main().setScale(2);
    }

    std::filesystem::path dir = home.path() / "resources";
    ScopedEnv resources{"ZORVEL_RESOURCES", dir.string()};
};

TEST_F(RenderNamedImagesBundleTest, ArtworkOrAPlaceholderOfTheListedSize) {
    // Artwork wins over the listed size.
    auto logo = Image::named("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), (gfx::Size{8, 6}));
    EXPECT_EQ(logo->colorAt(2, 2), gfx::Color::red());

    auto mine = Image::named("tab_mine");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->size(), (gfx::Size{25, 26}));
    EXPECT_EQ(mine->scale(), ui::Screen::main().scale());
    // A light box, not a hole: a person sees where the image goes.
    const gfx::Color inside = mine->colorAt(6, 6);
    EXPECT_GT(inside.r, 0.8);
    EXPECT_EQ(inside.a, 1);
    EXPECT_LT(mine->colorAt(0, 0).a, 1);  // the corner is rounded off

    EXPECT_EQ(Image::named("no_such_image")->size(), (gfx::Size{30, 20}));
    // A name reaching out of the images folder never reads a file.
    EXPECT_EQ(Image::named("../images/logo")->size(), (gfx::Size{30, 20}));
    // Made once.
    EXPECT_EQ(Image::named("tab_mine"), mine);
}

TEST_F(RenderNamedImagesBundleTest, VectorArtworkIsDrawnForTheScreensScale) {
    struct Case {
        const char* name;
        gfx::Size size;  // in points
        bool drawn;      // the blue square, else the placeholder
    };
    const Case cases[] = {
        // Listed: drawn at the listed size; the name's ".png" is no part of the file's.
        {"frame.png", {12, 10}, true},
        // Not listed: the drawing's own size; the vector source wins over a PNG.
        {"burst", {6, 6}, true},
        // Not a drawable SVG: the placeholder of the default size.
        {"broken", {30, 20}, false},
    };
    for (double scale : {1.0, 2.0}) {
        ui::Screen::main().setScale(scale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            auto image = Image::named(c.name);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), c.size);
            EXPECT_EQ(image->scale(), scale);
            if (c.drawn)
                EXPECT_EQ(image->colorAt(static_cast<int>(3 * scale), 3), gfx::Color::blue());
            else
                EXPECT_EQ(image->pixels().pixels,
                          ui::placeholderImage(c.name, c.size, scale)->pixels().pixels);
        }
    }
}

// The app's own images: every one that images.json lists has artwork (not the
// initials placeholder) of the listed size, at either screen scale.
TEST(RenderNamedImagesTest, EveryListedImageHasArtworkOfItsListedSize) {
    auto listed = foundation::Bundle::main().propertyList("images");
    ASSERT_TRUE(listed);
    ASSERT_FALSE((*listed)["images"].empty());
    ui::installNamedImageProvider();
    for (double scale : {1.0, 2.0}) {
        ui::Screen::main().setScale(scale);
        for (const auto& [name, entry] : (*listed)["images"].items()) {
            SCOPED_TRACE(name + " at scale " + std::to_string(scale));
            const gfx::Size size{entry["width"].get<double>(), entry["height"].get<double>()};
            auto image = Image::named(name);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), size);
            EXPECT_EQ(image->scale(), scale);
            EXPECT_TRUE(foundation::Bundle::main().imageInfo(name).file) << "no artwork";
            if (name == "alpha0") continue;  // clear by design: a bar background that hides the bar
            const auto& pixels = image->pixels().pixels;
            EXPECT_NE(pixels, ui::placeholderImage(name, size, scale)->pixels().pixels)
                << "the initials placeholder";
            EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) {
                return (p >> 24) != 0;
            })) << "nothing drawn";
        }
    }
    ui::Screen::main().setScale(2);
    Image::setNamedImageProvider({});
}

}  // namespace

// White marks drawn straight over pictures and video bring their own dark
// backing, so they read on a white picture as on a black one.
TEST(RenderNamedImagesTest, MarksOverPicturesReadOnWhiteAndOnBlack) {
    ui::installNamedImageProvider();
    for (const char* name : {"exit_full_screen", "full_screen", "draft_video_tag", "channel_play",
                             "camera_video_play", "video_loading_fail"}) {
        SCOPED_TRACE(name);
        auto image = Image::named(name);
        ASSERT_TRUE(image);
        for (const gfx::Color& backdrop : {gfx::Color::white(1), gfx::Color::black()}) {
            auto surface = gfx::BitmapSurface::forSize(image->size(), 2);
            surface.clear(backdrop);
            surface.context().drawImage(*image, {{0, 0}, image->size()});
            int standingOut = 0;
            for (int y = 0; y < surface.pixelHeight(); ++y)
                for (int x = 0; x < surface.pixelWidth(); ++x) {
                    const gfx::Color c = surface.colorAt(x, y);
                    const double diff = std::abs(c.r - backdrop.r) + std::abs(c.g - backdrop.g) +
                                        std::abs(c.b - backdrop.b);
                    standingOut += diff > 0.9;
                }
            EXPECT_GT(standingOut, surface.pixelWidth() * surface.pixelHeight() / 8)
                << "on " << (backdrop.r > 0.5 ? "white" : "black");
        }
    }
    Image::setNamedImageProvider({});
}
