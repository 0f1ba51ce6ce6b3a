/*
 * Exercises the app's small shared views one at a time on a plain screen shown in a TestWindow.
 * The tests check frames against the 375×667 screen, the text and images each view picks, and how
 * taps, drags and the window clock drive the views. Each test builds its views fresh. Delegates
 * are small recording structs whose vectors keep callbacks in order, so a test can compare the
 * whole sequence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVHelp.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/QJLabel.h"
#include "ui/QJPickerView.h"
#include "ui/QJUITextField.h"
#include "ui/UIColor+Hex.h"
#include "ui/YLLabel.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVCustomAlertView.h"
#include "ui/ZVErrorTipView.h"
#include "ui/ZVInsetsTextField.h"
#include "ui/ZVNickNameView.h"
#include "ui/ZVPopMenuView.h"
#include "ui/ZVSuperscriptView.h"
#include "ui/ZVTabMenuView.h"
#include "ui/ZVTextFieldView.h"

namespace {

using ui::testing::TestWindow;

using zvtest::PlainScreen;

class SharedViewsTest : public zvtest::PlatformTest {
  protected:
    // Declared before screen and window, so it is constructed first because members initialise in
    // declaration order.
    zvtest::NamedImages images;
    std::shared_ptr<PlainScreen> screen = std::make_shared<PlainScreen>();
    TestWindow window{screen};
};

// ---- Alert, error tip, badge

TEST_F(SharedViewsTest, BadgeShowsCountsUpTo99) {
    ZVSuperscriptView badge(gfx::Rect{0, 0, 16, 16});
    // The radius is half the 16-point side, which makes the badge round.
    EXPECT_EQ(badge.layer()->cornerRadius(), 8);
    // Counts above 99 show 99, while zero and negatives print as given. showNum still returns the
    // raw count.
    const std::vector<std::pair<long, std::string>> cases = {{1, "1"},    {99, "99"}, {100, "99"},
                                                             {250, "99"}, {0, "0"},   {-3, "-3"}};
    for (const auto& [count, text] : cases) {
        badge.setShowNum(count);
        EXPECT_EQ(badge.labelNumber()->text(), text) << count;
        EXPECT_EQ(badge.showNum(), count);
        // The label stays centred at (8, 8), the middle of the 16×16 badge, whatever the text's
        // width.
        EXPECT_EQ(badge.labelNumber()->center(), (gfx::Point{8, 8})) << count;
    }
}

TEST_F(SharedViewsTest, AlertShowsThePictureAndAnyTouchRemovesIt) {
    auto picture = gfx::Image::withColor(gfx::Color::blue(), {200, 100});
    auto alert = std::make_shared<ZVCustomAlertView>(picture, "");
    alert->show();
    alert->show();  // adds it again without a second box
    ASSERT_EQ(alert->superview(), window.window());
    auto box = alert->dialogView();
    ASSERT_TRUE(box);
    // The 200×100 picture box is centred: (375 − 200)/2 = 87.5 and (667 − 100)/2 = 283.5.
    EXPECT_EQ(box->frame(), (gfx::Rect{87.5, 283.5, 200, 100}));
    EXPECT_EQ(box, alert->dialogView());
    EXPECT_EQ(alert->subviews().size(), 1u);
    // The tap at (20, 20) lies outside the box, and it still removes the alert.
    ASSERT_TRUE(window.tapAt({20, 20}));
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(SharedViewsTest, ErrorTipDefaultsItsMessageAndTapCloses) {
    for (std::optional<std::string> text :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("加载失败，请重试")}) {
        auto tip = std::make_shared<ZVErrorTipView>();
        tip->show(text, *screen->view());
        // A missing message and an empty message both fall back to the default text.
        const std::string expected = text && !text->empty() ? *text : "网络有点问题";
        EXPECT_EQ(tip->labelText()->text(), expected);
        // The 230-wide panel is centred horizontally: (375 − 230)/2 = 72.5.
        EXPECT_EQ(tip->viewSpace()->frame(), (gfx::Rect{72.5, 203.5, 230, 140}));
        const gfx::Rect label = tip->labelText()->frame();
        // 115 is half the panel's 230 width, so the label is centred within the panel.
        EXPECT_DOUBLE_EQ(label.midX(), 115);
        EXPECT_EQ(label.y(), tip->warningIcon()->frame().maxY() + 13);
        // Each pass builds a fresh tip, and tapping it removes it from the screen.
        ASSERT_TRUE(window.tap(tip));
        EXPECT_EQ(tip->superview(), nullptr);
    }
}

// ---- Avatar and nickname

TEST_F(SharedViewsTest, AvatarAsksForTheThumbnailOfItsSize) {
    const std::optional<std::string> url = "http://image.zorvel.com/a.jpg";
    // Thumbnails are chosen by displayed size. Up to 40 uses 80×80, 41–75 uses 150×150, 76–150
    // uses 300×300, and anything above 150 uses the original address. The cases sit on each
    // boundary.
    const std::vector<std::pair<double, std::optional<std::string>>> cases = {
        {40, ZVHelp::imageUrl80_80(url)},    {41, ZVHelp::imageUrl150_150(url)},
        {75, ZVHelp::imageUrl150_150(url)},  {76, ZVHelp::imageUrl300_300(url)},
        {150, ZVHelp::imageUrl300_300(url)}, {151, url}};
    for (const auto& [size, expected] : cases)
        EXPECT_EQ(ZVAvatarView::thumbnailUrl(url, size), expected) << size;
    // Makes sure the 80×80 rewrite really changes the address, so the first case can't pass by
    // returning the original.
    EXPECT_NE(ZVHelp::imageUrl80_80(url), url);
}

TEST_F(SharedViewsTest, AvatarPlaceholderAndVipMark) {
    auto avatar = std::make_shared<ZVAvatarView>(50);
    screen->view()->addSubview(avatar);
    // The radius of 25 is half the size 50 given to the constructor, so the image is a circle.
    EXPECT_EQ(avatar->imageViewAvatar()->layer()->cornerRadius(), 25);

    ZVUserInfoSimpleModel vip;
    vip.isVip = true;
    avatar->updateWithUserInfoSimpleModel(vip);  // no address
    EXPECT_EQ(avatar->imageViewAvatar()->image(), gfx::Image::named("headpic_defult"))
        << "the placeholder at once";
    // Runs the image load to completion. The placeholder must survive that load's failure.
    window.runUntilIdle();
    EXPECT_EQ(avatar->imageViewAvatar()->image(), gfx::Image::named("headpic_defult"))
        << "and after the load of the empty address failed";
    auto mark = avatar->imageViewVip();
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->isHidden());
    // The vip mark is pinned to the avatar's bottom-right corner.
    EXPECT_EQ(mark->frame().maxX(), 50);
    EXPECT_EQ(mark->frame().maxY(), 50);

    ZVUserInfoSimpleModel plain;
    // This model sets no isVip, and the mark is expected to hide.
    plain.avatarUrl = "";
    avatar->updateWithUserInfoSimpleModel(plain);
    EXPECT_TRUE(mark->isHidden());
    avatar->updateWithUserInfoSimpleModel(vip);
    EXPECT_EQ(avatar->imageViewVip(), mark) << "the same mark view again";
    EXPECT_FALSE(mark->isHidden());
    long marks = 0;
    // Counting subviews confirms the reused mark was not added a second time.
    for (auto& v : avatar->subviews()) marks += v == mark;
    EXPECT_EQ(marks, 1);
}

TEST_F(SharedViewsTest, NicknameWithMembershipIcon) {
    auto nick = std::make_shared<ZVNickNameView>(gfx::Color::black(), gfx::Font::systemFont(15));
    EXPECT_TRUE(nick->membershipIcon()->isHidden());
    struct Case {
        long long status;
        const char* icon;
    };
    // Status 1 shows the coloured icon, 2 shows the grey one, and 0 hides the icon.
    for (const Case& c :
         {Case{1, "membership_icon"}, Case{2, "membership_icon_grey"}, Case{0, nullptr}}) {
        ZVUserInfoSimpleModel user;
        user.nickName = "阿狸";
        user.membershipStatus = c.status;
        nick->updateWithUserInfoSimpleModel(user);
        const gfx::Rect label = nick->labelNickName()->frame();
        EXPECT_EQ(nick->labelNickName()->text(), "阿狸");
        if (c.icon) {
            EXPECT_FALSE(nick->membershipIcon()->isHidden()) << c.status;
            EXPECT_EQ(nick->membershipIcon()->currentImage(), gfx::Image::named(c.icon));
            const gfx::Rect icon = nick->membershipIcon()->frame();
            // The icon sits 4 points to the right of the label and is centred on it vertically.
            // The view's width is label + 4 + icon, or just the label's width when the icon is
            // hidden.
            EXPECT_EQ(icon.x(), label.maxX() + 4);
            EXPECT_DOUBLE_EQ(icon.midY(), label.midY());
            EXPECT_EQ(nick->bounds().width(), label.width() + 4 + icon.width());
        } else {
            EXPECT_TRUE(nick->membershipIcon()->isHidden());
            EXPECT_EQ(nick->bounds().width(), label.width());
        }
        EXPECT_EQ(nick->bounds().height(), label.height());
    }
    // The icon takes touches 10 points around it.
    const gfx::Size s = nick->membershipIcon()->bounds().size;
    // The point (−9, height + 9) lies outside the bounds but inside the 10-point margin.
    EXPECT_TRUE(nick->membershipIcon()->pointInside({-9, s.height + 9}, nullptr));

    int taps = 0;
    nick->setNickNameTapGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; }));
    // The view is placed using its own computed size, so the label tap lands inside it.
    nick->setFrame({20, 100, nick->bounds().width(), nick->bounds().height()});
    screen->view()->addSubview(nick);
    ASSERT_TRUE(window.tap(nick->labelNickName()));
    EXPECT_EQ(taps, 1);
}

// ---- Tab menu

struct Veto : ZVTabMenuViewDelegate {
    // Refuses a switch to one tab index and allows every other index.
    long refused;
    explicit Veto(long r) : refused(r) {}
    bool showMenuAtIndex(long index) override { return index != refused; }
};

TEST_F(SharedViewsTest, TabMenuCentresItsTabsAndSelects) {
    std::vector<ZVTabMenuView::Entry> entries;
    for (const char* title : {"个人属性", "喜好", "超能力"})
        entries.push_back({title, std::make_shared<ui::View>(gfx::Rect{0, 104, 320, 200})});
    auto bar = std::make_shared<ZVTabMenuView>(gfx::Rect{0, 64, 320, 40}, entries);
    screen->view()->addSubview(bar);
    for (auto& e : entries) screen->view()->addSubview(e.view);

    const auto& tabs = bar->arrayButton();
    ASSERT_EQ(tabs.size(), 3u);
    // The three tabs are centred in the 320-point bar with 25-point gaps between them: 42 + 76 +
    // 25 = 143, then 143 + 48 + 25 = 216, and 216 + 62 = 278 leaves 42 on the right.
    const std::vector<gfx::Rect> frames = {{42, 0, 76, 40}, {143, 0, 48, 40}, {216, 0, 62, 40}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs[i]->frame(), frames[i]) << i;
        // Each tab's tag equals its entry index.
        EXPECT_EQ(tabs[i]->tag(), static_cast<int>(i));
    }
    auto shown = [&] {
        std::vector<bool> out;
        for (std::size_t i = 0; i < 3; ++i)
            out.push_back(!bar->arrayBorder()[i]->isHidden() && !entries[i].view->isHidden());
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false})) << "the first on construction";

    ASSERT_TRUE(window.tap(tabs[2]));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

    auto veto = std::make_shared<Veto>(1);
    bar->setDeletage(veto);
    // The veto refuses index 1, so this tap leaves tab 2 selected.
    ASSERT_TRUE(window.tap(tabs[1]));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true})) << "refused";
    bar->clickMenuAtIndex(0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    bar->clickMenuAtIndex(7);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false})) << "out of range hides all";
}

// ---- Text fields, labels, picker

TEST_F(SharedViewsTest, TextFieldGeometry) {
    ZVInsetsTextField inset(gfx::Rect{0, 0, 200, 40}, 10, 5);
    // Insets of 10 horizontally and 5 vertically shrink 200×40 to 180×30, for both the text rect
    // and the editing rect.
    EXPECT_EQ(inset.textRectForBounds(inset.bounds()), (gfx::Rect{10, 5, 180, 30}));
    EXPECT_EQ(inset.editingRectForBounds(inset.bounds()), (gfx::Rect{10, 5, 180, 30}));

    QJUITextField field(gfx::Rect{0, 0, 200, 44});
    EXPECT_EQ(field.placeholderFont().pointSize(), 17);
    EXPECT_EQ(field.placeholderDrawingRect({0, 0, 200, 44}), (gfx::Rect{2, 11.5, 200, 18}));

    ZVTextFieldView box(gfx::Rect{0, 0, 300, 44}, gfx::Image::named("warning_icon"));
    auto& text = box.textField();
    // The text field starts at x 54, after the icon area, and fills the remaining 246 of the 300
    // width.
    EXPECT_EQ(text->frame(), (gfx::Rect{54, 0, 246, 44}));
    EXPECT_EQ(box.layer()->cornerRadius(), 6);
    EXPECT_EQ(box.layer()->borderWidth(), 1);
    EXPECT_EQ(text->placeholderColor(), colorWithHexColorString("d4d4d4", 1));
}

TEST_F(SharedViewsTest, OneCallLabel) {
    // A negative line count gives 0 lines with word wrapping, and a missing colour gives black.
    QJLabel unlimited(gfx::Rect{0, 0, 100, 20}, "文字", gfx::Font::systemFont(12), std::nullopt,
                      gfx::TextAlignment::Center, -3);
    EXPECT_EQ(unlimited.numberOfLines(), 0);
    EXPECT_EQ(unlimited.lineBreakMode(), gfx::LineBreakMode::WordWrap);
    EXPECT_EQ(unlimited.textColor(), gfx::Color::black());

    // A positive count is kept and switches to tail truncation. A missing text becomes empty, and
    // the background is clear.
    QJLabel two(gfx::Rect{0, 0, 100, 20}, std::nullopt, gfx::Font::systemFont(12),
                gfx::Color::red(), gfx::TextAlignment::Left, 2);
    EXPECT_EQ(two.numberOfLines(), 2);
    EXPECT_EQ(two.lineBreakMode(), gfx::LineBreakMode::TruncateTail);
    EXPECT_EQ(two.text(), "");
    EXPECT_EQ(two.backgroundColor(), gfx::Color::clear());

    YLLabel justified(gfx::Rect{0, 0, 200, 100});
    justified.setText("第一段\n第二段");
    // formatString applies a bold 12-point font and a justified paragraph style with 11 points of
    // spacing. The test reads the attributes at index 0.
    justified.formatString();
    ASSERT_TRUE(justified.font());
    EXPECT_EQ(*justified.font(), gfx::Font::boldSystemFont(12));
    const auto a = justified.string().attributesAt(0);
    ASSERT_TRUE(a.paragraphStyle);
    EXPECT_EQ(a.paragraphStyle->paragraphSpacing, 11);
    EXPECT_EQ(a.paragraphStyle->alignment, gfx::TextAlignment::Justified);
}

// Collects action-sheet button indexes in tap order.
struct SheetRecorder : ui::ActionSheetDelegate {
    std::vector<long> clicked;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, long index) override {
        clicked.push_back(index);
    }
};

TEST_F(SharedViewsTest, PickerSheetReportsDoneAndCancel) {
    auto recorder = std::make_shared<SheetRecorder>();
    auto sheet = QJPickerView::initWithTitle("选择学历", recorder);
    sheet->setDataSourceCode({10, 20, 30});
    sheet->setDataSourceDesc({"本科", "硕士", "博士"});
    sheet->showInView(screen->view());
    EXPECT_EQ(sheet->frame().maxY(), 667);
    EXPECT_EQ(sheet->frame().width(), 375);
    EXPECT_EQ(sheet->doneBtn()->frame().maxX(), 375);
    EXPECT_EQ(sheet->titleLabel()->text(), "选择学历");
    EXPECT_EQ(sheet->qjPicker()->titleForRow(1, 0), "硕士");

    // Done without touching the picker: the first code.
    ASSERT_TRUE(window.tap(sheet->doneBtn()));
    // Done reports index 1. With the picker untouched, it selects the first code, 10.
    EXPECT_EQ(recorder->clicked, (std::vector<long>{1}));
    EXPECT_EQ(sheet->selectCode(), 10);
    window.advance(0.31);
    // The sheet is gone once its dismissal of about 0.3 s has run.
    EXPECT_EQ(sheet->superview(), nullptr);

    // A row dragged into the middle, then cancel: the choice is kept.
    sheet->showInView(screen->view());
    window.runUntilIdle();
    const gfx::Rect picker =
        sheet->qjPicker()->convertRectToView(sheet->qjPicker()->bounds(), nullptr);
    // A 64-point upward drag from the middle moves the selection to the third row, code 30.
    window.drag({picker.midX(), picker.midY()}, {picker.midX(), picker.midY() - 64});
    window.advance(1);
    EXPECT_EQ(sheet->selectCode(), 30);
    ASSERT_TRUE(window.tap(sheet->cancelBtn()));
    // Cancel reports index 0, and the dragged choice is kept.
    EXPECT_EQ(recorder->clicked, (std::vector<long>{1, 0}));
    EXPECT_EQ(sheet->selectCode(), 30);
}

// ---- Pop menu

struct MenuChoice : ZVPopMenuViewDelegate {
    std::vector<long> chosen;
    void popMenuViewDidSelectedMenuAtIndex(ZVPopMenuView&, long index) override {
        chosen.push_back(index);
    }
};

TEST_F(SharedViewsTest, PopMenuOpensClosesAndChooses) {
    std::vector<ZVPopMenuItem> items = {
        {"添加好友", "menu_add_friend"}, {"扫一扫", std::nullopt}, {"通讯录", std::nullopt}};
    auto menu = std::make_shared<ZVPopMenuView>(items);
    menu->showMenuOnView(screen->view(), {300, 10});
    window.advance(0.31);
    ASSERT_EQ(menu->superview(), screen->view());
    EXPECT_EQ(menu->alpha(), 1);
    // The bubble is 122 wide, sits 6 from the right edge at y 65, and is 143.5 tall. Its table
    // starts 7 down, leaving 143.5 − 7 = 136.5.
    EXPECT_EQ(menu->containerView()->frame(), (gfx::Rect{375 - 122 - 6, 65, 122, 143.5}));
    EXPECT_EQ(menu->tableView()->frame(), (gfx::Rect{0, 7, 122, 136.5}));

    // A second show closes it.
    menu->showMenuOnView(screen->view(), {0, 0});
    window.advance(0.31);
    EXPECT_EQ(menu->superview(), nullptr);

    // A touch outside the bubble closes it and tells nobody.
    auto choice = std::make_shared<MenuChoice>();
    menu->setDelegate(choice);
    menu->showMenuOnView(screen->view(), {0, 0});
    window.advance(0.31);
    ASSERT_TRUE(window.tapAt({40, 400}));
    window.advance(0.31);
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_TRUE(choice->chosen.empty());

    // Choosing tells the delegate and leaves the menu up.
    menu->showMenuOnView(screen->view(), {0, 0});
    window.advance(0.31);
    // Finds the cell whose text label matches, so that rows are tapped by title.
    auto item = [&](const std::string& title) {
        return window.findView<ZVPopMenuCell>(
            [&](ZVPopMenuCell& cell) { return cell.textLabel()->text() == title; });
    };
    ASSERT_TRUE(window.tap(item("扫一扫")));
    window.advance(0.31);
    // 扫一扫 is the second item, so it is reported as index 1.
    EXPECT_EQ(choice->chosen, (std::vector<long>{1}));
    EXPECT_EQ(menu->superview(), screen->view());

    // Without a delegate a choice just closes the menu.
    menu->setDelegate({});
    ASSERT_TRUE(window.tap(item("通讯录")));
    window.advance(0.31);
    EXPECT_EQ(menu->superview(), nullptr);
}

}  // namespace
