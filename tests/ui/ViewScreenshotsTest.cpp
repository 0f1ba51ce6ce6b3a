// Screens of the shared views rendered to PNG for a person to look at
// (ZORVEL_SCREENSHOT_DIR keeps them); nothing here compares pixels.
#include <gtest/gtest.h>

#include <memory>

#include "account/ZVUserInfoSimpleModel.h"
#include "messaging/ZVMessageKinds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/QJLabel.h"
#include "ui/QJPickerView.h"
#include "ui/SettingTableViewCell.h"
#include "ui/TSMessage.h"
#include "ui/UIButton+Border.h"
#include "ui/UIColor+Hex.h"
#include "ui/YLLabel.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVCustomAlertView.h"
#include "ui/ZVErrorTipView.h"
#include "ui/ZVGradientView.h"
#include "ui/ZVInsetsTextField.h"
#include "ui/ZVNickNameView.h"
#include "ui/ZVPopMenuView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"
#include "ui/ZVSuperscriptView.h"
#include "ui/ZVTabMenuView.h"
#include "ui/ZVTextFieldView.h"
#include "ui/ZVTopMessage.h"

namespace view_screenshots_test {

using gfx::Rect;

// Fixture for the screenshot tests; each test builds its own window. It clears the TSMessage and
// Toast queues both on construction and on destruction, so a banner left by one test cannot appear
// in another test's capture.
class ViewScreenshotsTest : public zvtest::PlatformTest {
  protected:
    // Keeps bundle images resolvable while the screens draw.
    zvtest::NamedImages images;

    ViewScreenshotsTest() {
        TSMessage::reset();
        ui::Toast::reset();
    }
    ~ViewScreenshotsTest() override {
        TSMessage::reset();
        ui::Toast::reset();
    }

    // A titled screen in a navigation stack, with a few rows of text behind.
    static std::shared_ptr<ui::NavigationController> stack(
        const std::shared_ptr<ui::ViewController>& screen, const std::string& title) {
        // The title is set before the screen is wrapped, so the navigation bar shows it from the
        // first layout.
        screen->setTitle(title);
        return std::make_shared<ui::NavigationController>(screen);
    }

    // After writing the PNG, reads it back, so a file that was written but does not decode still
    // fails the test.
    void shoot(ui::testing::TestWindow& window, const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
        ASSERT_TRUE(gfx::Image::fromFile(path.string())) << path;
    }
};

// A pulled list with its header, a settings group, bordered buttons and a gradient.
class SmallControlsScreen : public ui::ViewController {
  public:
    // Lays out four groups at fixed y values: a 200-high scroll list from y 20, three settings
    // cells from y 240, a button at 400 and a gradient at 470. This keeps each group clear of the
    // others on a 375-wide screen.
    void viewDidLoad() override {
        auto& root = view();
        root->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
        auto list = std::make_shared<ui::ScrollView>(Rect{0, 20, 375, 200});
        list->setBackgroundColor(gfx::Color::whiteColor());
        list->setContentSize({375, 400});
        // Header and footer get empty refreshing blocks, because only their drawing is wanted
        // here, not a refresh action.
        list->addSubview(ZVRefreshHeader::headerWithRefreshingBlock({}));
        list->addSubview(ZVRefreshFooter::footerWithRefreshingBlock({}));
        auto row = std::make_shared<ui::Label>(Rect{15, 0, 345, 44});
        row->setText("下拉刷新");
        list->addSubview(row);
        root->addSubview(list);
        // A negative y offset of 40 pulls the content down, exposing the header above the first
        // row.
        list->setContentOffset({0, -40});  // pulled most of the way

        for (int i = 0; i < 3; ++i) {
            auto cell = std::make_shared<SettingTableViewCell>();
            // Rows are stacked 44 apart from y 240; the third row starts at 240 + 88 = 328 and
            // ends at 372, before the button at 400.
            cell->setFrame({0, 240.0 + 44 * i, 375, 44});
            cell->setIsFirstCell(i == 0);
            cell->textLabel()->setText(i == 0 ? "清除缓存" : i == 1 ? "关于我们" : "意见反馈");
            root->addSubview(cell);
        }

        auto button = std::make_shared<ui::Button>(Rect{20, 400, 160, 44});
        button->setTitle("底部边线");
        button->setTitleColor(gfx::Color::black());
        // Two borders on one button, bottom and left, in different colours and both 2 points
        // thick, to show they can be drawn together.
        addBottomBorderWithColor(*button, colorWithHexColorString("4fc396", 1), 2);
        addLeftBorderWithColor(*button, colorWithHexColorString("ff5a5f", 1), 2);
        root->addSubview(button);

        auto gradient = std::make_shared<ZVGradientView>(Rect{20, 470, 335, 120});
        // Two colour stops, so the gradient runs from the first colour to the second across the
        // 335 × 120 view.
        gradient->gradientLayer().setColors(
            {colorWithHexColorString("ffd200", 1), colorWithHexColorString("ff5a5f", 1)});
        root->addSubview(gradient);
    }
};

TEST_F(ViewScreenshotsTest, SmallControls) {
    auto screen = std::make_shared<SmallControlsScreen>();
    ui::testing::TestWindow window(screen);
    shoot(window, "small-controls.png");
}

// Ten text rows 50 points apart from y 80, a busy background for banners and overlays; the last
// row starts at 80 + 450 = 530.
class ListScreen : public ui::ViewController {
  public:
    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::whiteColor());
        for (int i = 0; i < 10; ++i) {
            auto row = std::make_shared<ui::Label>(gfx::Rect{15, 80.0 + 50 * i, 345, 44});
            // Builds labels running from "频道 1 · 今天 12:00" to "频道 10 · 今天 12:09"; with i capped at
            // 9, the appended digit always completes a two-digit minute.
            row->setText("频道 " + std::to_string(i + 1) + " · 今天 12:0" + std::to_string(i));
            row->setTextColor(colorWithHexColorString("585858", 1));
            view()->addSubview(row);
        }
    }
};

// Captures a top message over a titled navigation stack half a second after it is shown.
TEST_F(ViewScreenshotsTest, TopToast) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(stack(screen, "频道"));
    window.runUntilIdle();
    ZVTopMessage::showTopMessage("网络请求错误(-1001)", 1);
    window.advance(0.5);
    shoot(window, "top-toast.png");
}

TEST_F(ViewScreenshotsTest, ResultBannerWithShareRow) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(stack(screen, "发布"));
    window.runUntilIdle();
    // Shown for a freshly made voice event message; the capture one second later is expected to
    // include the share row.
    ZVTopMessage::showPublishSuccessMessage(std::make_shared<ZVEventVoiceMessage>(), 2);
    window.advance(1);
    shoot(window, "result-banner-share.png");
}

TEST_F(ViewScreenshotsTest, ResultBannerFailure) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(stack(screen, "发布"));
    window.runUntilIdle();
    // The failure variant of the result banner, captured after the same one-second advance as the
    // success case.
    ZVTopMessage::showTopMessageNew("发送失败，请稍后再试", 1);
    window.advance(1);
    shoot(window, "result-banner-failure.png");
}

TEST_F(ViewScreenshotsTest, StyledBanner) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(screen);
    window.runUntilIdle();
    // An error notification placed at the top with a retry button title. Its endless duration
    // keeps it on screen however far the clock advances.
    TSMessage::showNotificationInViewController(screen, "无法连接服务器", "请检查网络设置后重试",
                                                nullptr, TSMessageNotificationTypeError,
                                                TSMessageNotificationDurationEndless, {}, "重试",
                                                {}, TSMessageNotificationPositionTop, true);
    window.advance(1);
    shoot(window, "styled-banner.png");
}

TEST_F(ViewScreenshotsTest, ImageAlert) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(screen);
    window.runUntilIdle();
    // Draws a 260 × 300 picture at scale 2 with a vertical gradient from y 0 to y 300, giving the
    // alert real image content without any bundle file.
    auto picture = gfx::Image::render({260, 300}, 2, true, [](gfx::Context& c) {
        c.drawLinearGradient(
            {{0, colorWithHexColorString("4fc396", 1)}, {1, colorWithHexColorString("2d7d8f", 1)}},
            {0, 0}, {0, 300});
    });
    auto alert = std::make_shared<ZVCustomAlertView>(picture, "活动规则");
    // No clock advance follows the show; the runUntilIdle call inside shoot lays the alert out
    // before capture.
    alert->show();
    shoot(window, "image-alert.png");
}

TEST_F(ViewScreenshotsTest, ErrorTip) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(screen);
    window.runUntilIdle();
    auto tip = std::make_shared<ZVErrorTipView>();
    // No error value is passed, and the tip is placed on the list screen's own view.
    tip->show(std::nullopt, *screen->view());
    shoot(window, "error-tip.png");
}

// Avatars, nicknames and badges as list cells show them.
class PeopleScreen : public ui::ViewController {
  public:
    // Three rows with avatars 40, 60 and 100 points wide. Each row starts 30 below the bottom of
    // the previous avatar, so y runs 40, 110, 200.
    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::whiteColor());
        const double sizes[] = {40, 60, 100};
        const char* names[] = {"小明", "Anna Müller", "王芳"};
        const long long statuses[] = {1, 2, 0};
        const long counts[] = {3, 99, 250};
        double y = 40;
        for (int i = 0; i < 3; ++i) {
            ZVUserInfoSimpleModel user;
            // The third user is not VIP and has status 0, giving one plain row to compare with two
            // marked ones.
            user.isVip = i != 2;
            user.nickName = names[i];
            user.membershipStatus = statuses[i];
            auto avatar = std::make_shared<ZVAvatarView>(sizes[i]);
            avatar->setFrame({20, y, sizes[i], sizes[i]});
            avatar->updateWithUserInfoSimpleModel(user);
            view()->addSubview(avatar);
            auto nick = std::make_shared<ZVNickNameView>(colorWithHexColorString("333333", 1),
                                                         gfx::Font::systemFont(16));
            nick->updateWithUserInfoSimpleModel(user);
            // The nickname is placed 20 points right of the avatar (20 + size + 20). It keeps the
            // size the view gave itself, which is why its frame is set only after the update.
            nick->setFrame({40 + sizes[i], y + 8, nick->bounds().width(), nick->bounds().height()});
            view()->addSubview(nick);
            auto badge = std::make_shared<ZVSuperscriptView>(gfx::Rect{330, y + 8, 18, 18});
            // Counts 3, 99 and 250 cover one digit, two digits and a value past 99 in an 18-point
            // badge.
            badge->setShowNum(counts[i]);
            view()->addSubview(badge);
            y += sizes[i] + 30;
        }
    }
};

TEST_F(ViewScreenshotsTest, AvatarsNicknamesAndBadges) {
    auto screen = std::make_shared<PeopleScreen>();
    ui::testing::TestWindow window(screen);
    shoot(window, "avatars-nicknames-badges.png");
}

class TabMenuScreen : public ui::ViewController {
  public:
    // Each entry pairs a title with its page label. The bar spans y 64 to 104, and the pages sit
    // at y 124, leaving a 20-point gap.
    void viewDidLoad() override {
        view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
        std::vector<ZVTabMenuView::Entry> entries;
        for (const char* title : {"个人属性", "喜好", "超能力"}) {
            auto page = std::make_shared<ui::Label>(gfx::Rect{0, 124, 375, 200});
            page->setText(std::string(title) + "的标签");
            page->setTextAlignment(gfx::TextAlignment::Center);
            entries.push_back({title, page});
        }
        auto bar = std::make_shared<ZVTabMenuView>(gfx::Rect{0, 64, 375, 40}, entries);
        view()->addSubview(bar);
        // Every page is added to the screen before the click below, so the selection at index 1
        // acts on pages that are already in the hierarchy.
        for (auto& e : entries) view()->addSubview(e.view);
        // Selects the second tab, so the capture shows a middle tab chosen rather than the first.
        bar->clickMenuAtIndex(1);
    }
};

TEST_F(ViewScreenshotsTest, TabMenu) {
    auto screen = std::make_shared<TabMenuScreen>();
    ui::testing::TestWindow window(screen);
    shoot(window, "tab-menu.png");
}

class TextScreen : public ui::ViewController {
  public:
    void viewDidLoad() override {
        view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
        // Both fields use the same warning icon; one shows a placeholder and the other shows
        // entered text, to capture both states.
        auto phone = std::make_shared<ZVTextFieldView>(gfx::Rect{20, 60, 335, 44},
                                                       gfx::Image::named("warning_icon"));
        phone->textField()->setPlaceholder("请输入手机号");
        view()->addSubview(phone);
        auto password = std::make_shared<ZVTextFieldView>(gfx::Rect{20, 120, 335, 44},
                                                          gfx::Image::named("warning_icon"));
        password->textField()->setText("13800138000");
        view()->addSubview(password);

        auto inset = std::make_shared<ZVInsetsTextField>(gfx::Rect{20, 180, 335, 40}, 10, 5);
        inset->setBackgroundColor(gfx::Color::whiteColor());
        inset->setBorderStyle(ui::TextBorderStyle::Line);
        inset->setPlaceholder("内边距 10 × 5");
        view()->addSubview(inset);

        // A one-line label given text far wider than 335 points, so the capture shows where it is
        // cut.
        view()->addSubview(std::make_shared<QJLabel>(
            gfx::Rect{20, 236, 335, 40},
            "一行放不下的文字会在末尾截断，一行放不下的文字会在末尾截断", gfx::Font::systemFont(15),
            colorWithHexColorString("333333", 1), gfx::TextAlignment::Left, 1));

        // Mixed Chinese and English with an explicit line break, so the capture shows wrapping and
        // paragraph breaks in a 351-wide label.
        auto paragraphs = std::make_shared<YLLabel>(gfx::Rect{12, 290, 351, 300});
        paragraphs->setBackgroundColor(gfx::Color::whiteColor());
        paragraphs->setText(
            "会员可以免费收听全部付费内容，并在频道里显示专属标识。\n"
            "开通后立即生效，有效期内可随时续费。Membership renews at the end of each "
            "period unless cancelled.");
        view()->addSubview(paragraphs);
    }
};

TEST_F(ViewScreenshotsTest, TextFieldsAndLabels) {
    auto screen = std::make_shared<TextScreen>();
    ui::testing::TestWindow window(screen);
    shoot(window, "text-fields-labels.png");
}

TEST_F(ViewScreenshotsTest, PickerSheet) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(screen);
    window.runUntilIdle();
    // Codes and descriptions are parallel lists of five entries; selecting row 2 below picks the
    // third entry, code 3.
    auto sheet = QJPickerView::initWithTitle("选择学历", {});
    sheet->setDataSourceCode({1, 2, 3, 4, 5});
    sheet->setDataSourceDesc({"高中", "大专", "本科", "硕士", "博士"});
    sheet->showInView(screen->view());
    sheet->qjPicker()->selectRow(2, 0);
    window.advance(0.5);
    shoot(window, "picker-sheet.png");
}

TEST_F(ViewScreenshotsTest, PopMenu) {
    auto screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window(stack(screen, "通讯录"));
    window.runUntilIdle();
    // Three items, none given its optional second value.
    auto menu = std::make_shared<ZVPopMenuView>(std::vector<ZVPopMenuItem>{
        {"添加好友", std::nullopt}, {"扫一扫", std::nullopt}, {"新的朋友", std::nullopt}});
    // Attached to the navigation controller's view, which also covers the bar, and anchored at
    // (340, 40), near the top right of a 375-wide screen.
    menu->showMenuOnView(screen->navigationController()->view(), {340, 40});
    window.advance(0.5);
    shoot(window, "pop-menu.png");
}

}  // namespace view_screenshots_test
