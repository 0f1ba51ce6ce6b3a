/*
 * Renders a sample messages screen, and the same screen with an alert and a blur over it, to PNG
 * files, then reads each file back to check its pixel size. SampleScreen lays its views out in
 * viewDidLoad from the root view's width and serves ten table rows from two text tables. The
 * fixture installs the named-image provider the screen's icons come from and clears it afterwards.
 * Files go to a folder named by an environment variable when it is set, otherwise under the test's
 * home folder; a last test checks that an impossible write, or a null window, is reported as
 * failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/render/NamedImages.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using gfx::Color;
using gfx::Rect;

namespace {

// Row text and detail are both picked by row % 10 from these two tables, so each needs at least
// ten entries.
const char* const kNames[] = {"张伟 Zhang Wei", "李娜 Li Na",    "Anna Müller",   "王芳 Wang Fang",
                              "陈杰 Chen Jie",  "Bob Smith",     "刘洋 Liu Yang", "赵敏 Zhao Min",
                              "黄磊 Huang Lei", "周婷 Zhou Ting"};
const char* const kMessages[] = {"今天下午三点见 See you at 3 pm",
                                 "照片收到了，谢谢！",
                                 "Das klingt gut, bis morgen!",
                                 "明天的会议改到十点",
                                 "Voice message 0:12",
                                 "Let's ship it.",
                                 "周末一起去爬山吗？",
                                 "红包已领取",
                                 "新的频道已经开通",
                                 "晚安 Good night"};

// A messages screen: a header with a photo, a picture with round corners,
// names in two scripts, a field and a button, then ten rows with avatars.
class SampleScreen : public ui::ViewController, public ui::TableViewDataSource {
  public:
    SampleScreen() { setTitle("消息 Messages"); }

    void viewDidLoad() override {
        auto& root = view();
        root->setBackgroundColor(Color::whiteColor());
        const double width = root->bounds().width();

        auto photo = std::make_shared<ui::ImageView>(Rect{16, 72, 64, 64});
        // The photo is drawn in code at scale 2, a diagonal gradient with two light ellipses over
        // it; a radius of 32 on the 64-point view then rounds it into a circle.
        photo->setImage(gfx::Image::render({64, 64}, 2, true, [](gfx::Context& c) {
            c.drawLinearGradient({{0, Color::fromRGB(0xFF8A65)}, {1, Color::fromRGB(0x7E57C2)}},
                                 {0, 0}, {64, 64});
            c.setFillColor(Color::white(1, 0.85));
            c.fillEllipse({20, 14, 24, 24});
            c.fillEllipse({10, 42, 44, 40});
        }));
        photo->layer()->setCornerRadius(32);
        photo->setClipsToBounds(true);
        root->addSubview(photo);

        // Text sits right of the photo at x 92 and keeps a 16-point right margin: width - 108 =
        // width - 92 - 16.
        auto name = std::make_shared<ui::Label>(Rect{92, 76, width - 108, 24});
        name->setText("小明 Xiao Ming");
        name->setFont(gfx::Font::boldSystemFont(18));
        root->addSubview(name);
        auto about = std::make_shared<ui::Label>(Rect{92, 102, width - 108, 34});
        about->setText("喜欢摄影和旅行。Loves photos & travel.");
        about->setFont(gfx::Font::systemFont(13));
        about->setTextColor(Color::gray());
        about->setNumberOfLines(2);
        root->addSubview(about);

        auto icon = std::make_shared<ui::ImageView>(gfx::Image::named("tab_mine"));
        // The icon takes its size from the image and is placed by its centre, 28 points in from
        // the right.
        icon->setCenter({width - 28, 88});
        root->addSubview(icon);

        // The field ends at width - 96, leaving 8 points before the 72-point button at width - 88,
        // which ends 16 in from the right.
        auto field = std::make_shared<ui::TextField>(Rect{16, 148, width - 112, 32});
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        field->setPlaceholder("搜索 Search");
        root->addSubview(field);
        auto send = std::make_shared<ui::Button>(Rect{width - 88, 148, 72, 32});
        send->setTitle("发送 Send");
        send->setBackgroundColor(Color::fromRGB(0x2E7DF6));
        send->layer()->setCornerRadius(6);
        root->addSubview(send);

        // The table takes the rest of the view below y 192.
        auto table =
            std::make_shared<ui::TableView>(Rect{0, 192, width, root->bounds().height() - 192});
        table->setRowHeight(56);
        table->registerClass(
            [](const std::string& id) {
                return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, id);
            },
            "row");
        // shared_from_this needs the screen owned by a shared_ptr, as make_shared in the tests
        // gives.
        table->setDataSource(std::static_pointer_cast<SampleScreen>(shared_from_this()));
        root->addSubview(table);
    }

    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 10; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText(kNames[path.row % 10]);
        cell->detailTextLabel()->setText(kMessages[path.row % 10]);
        cell->imageView()->setImage(
            gfx::Image::named(path.row % 3 ? "avatar_default" : "logo_black"));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

class ScreenshotTest : public zvtest::PlatformTest {
  protected:
    // Named images such as tab_mine and the avatars come from this provider; the destructor clears
    // it so it does not outlast the fixture.
    ScreenshotTest() { ui::installNamedImageProvider(); }
    ~ScreenshotTest() override { gfx::Image::setNamedImageProvider({}); }

    // Kept for a person to look at when ZORVEL_SCREENSHOT_DIR names a folder.
    fs::path shotPath(const std::string& name) const {
        // An unset or empty variable falls back to a shots folder under the test's home.
        const char* keep = std::getenv("ZORVEL_SCREENSHOT_DIR");
        return (keep && *keep ? fs::path(keep) : home.path() / "shots") / name;
    }

    void expectPng(const fs::path& path, int width, int height) {
        auto image = gfx::Image::fromFile(path.string());
        // A missing or unreadable file fails here and ends only this helper, before the size
        // checks.
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->pixelWidth(), width);
        EXPECT_EQ(image->pixelHeight(), height);
    }
};

TEST_F(ScreenshotTest, ASampleScreenWithTextImagesAndATable) {
    auto sample = std::make_shared<SampleScreen>();
    ui::testing::TestWindow screen(std::make_shared<ui::NavigationController>(sample));

    const auto path = shotPath("sample-screen.png");
    ASSERT_TRUE(ui::testing::screenshot(screen.window(), path.string(), 2));
    // Scale 2 gives 750 × 1334 pixels and scale 1 gives 375 × 667, so the window is 375 × 667
    // points.
    expectPng(path, 750, 1334);
    const auto small = shotPath("sample-screen@1x.png");
    ASSERT_TRUE(ui::testing::screenshot(*screen.window(), small.string(), 1));
    expectPng(small, 375, 667);
}

TEST_F(ScreenshotTest, AlertsAndOverlaysShowOnTop) {
    auto sample = std::make_shared<SampleScreen>();
    ui::testing::TestWindow screen(std::make_shared<ui::NavigationController>(sample));
    // At y 560 and 107 tall, the blur reaches the bottom of the 667-point screen.
    auto frosted = std::make_shared<ui::VisualEffectView>(
        ui::BlurEffect::effectWithStyle(ui::BlurEffect::Style::Light), Rect{0, 560, 375, 107});
    auto caption = std::make_shared<ui::Label>(Rect{16, 40, 343, 24});
    caption->setText("毛玻璃 Frosted glass");
    caption->setTextAlignment(gfx::TextAlignment::Center);
    frosted->contentView()->addSubview(caption);
    sample->view()->addSubview(frosted);
    // An empty weak delegate, so no one is told which button is pressed.
    auto alert = std::make_shared<ui::AlertView>(
        "提示 Notice", "确定要删除这条消息吗？\nDelete this message?",
        std::weak_ptr<ui::AlertViewDelegate>{}, "取消", std::vector<std::string>{"删除 Delete"});
    alert->show();
    // Advancing a second lets the alert finish appearing before the shot.
    screen.advance(1);

    const auto path = shotPath("sample-alert.png");
    ASSERT_TRUE(ui::testing::screenshot(screen.window(), path.string()));
    // No scale is passed, and the expected size matches the scale-2 shot above.
    expectPng(path, 750, 1334);
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsReported) {
    ui::testing::TestWindow screen(std::make_shared<ui::ViewController>());
    // A regular file named taken makes taken/a.png impossible to create, since its parent is not a
    // folder.
    ASSERT_TRUE(foundation::FileManager::writeAtomically(home.path() / "taken", "x"));
    EXPECT_FALSE(
        ui::testing::screenshot(screen.window(), (home.path() / "taken" / "a.png").string()));
    // A null window must also give false.
    EXPECT_FALSE(
        ui::testing::screenshot(std::shared_ptr<ui::Window>{}, (home.path() / "b.png").string()));
}

}  // namespace
