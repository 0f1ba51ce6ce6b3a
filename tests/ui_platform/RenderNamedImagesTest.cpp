#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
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
                                                "logo": {"width": 80, "height": 40}}})"));
        std::filesystem::create_directories(dir / "images");
        ASSERT_TRUE(
            Image::withColor(gfx::Color::red(), {8, 6})->writePng(dir / "images" / "logo.png"));
        ui::installNamedImageProvider();
    }
    void TearDown() override { Image::setNamedImageProvider({}); }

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

}  // namespace
