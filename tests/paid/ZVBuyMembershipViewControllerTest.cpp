/*
 * Tests ZVBuyMembershipViewController against the fixture server of PaidScreenTest. Opening reads
 * the follow status and the Mibble balance; the offers and a redemption code decide the form
 * posted to "/membership"; the reply leads either to an alert or to a result overlay. The fixture
 * helpers drive one round: open presents the screen and waits for both reads, confirmBuy taps buy
 * and accepts the confirmation, and waitForAlert or waitForOverlay waits for the outcome. The
 * overlay tests step a manual clock through the reveal's stages, and the window tests let the
 * desktop host present real frames and click through its event queue.
 */
#include "paid/ZVBuyMembershipViewController.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "app/ZVBaseNavigationController.h"
#include "paid/ZVMembershipCardView.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "tests/paid/PaidScreenTest.h"
#include "tests/support/DesktopWindow.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVInsetsTextField.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

// Uid of the membership owner; open targets it by default, and each purchase form is expected to
// carry it as toUid.
constexpr long long kOwner = 42;
// Follow-status path of the signed-in user; its reply is a list, and SuccessFollowsUnlessFollowing
// shows which lists count as following.
const std::string kFollowPath = "/user/" + std::to_string(kMyUid) + "/followStatus";

// The amount under "mq" is what labelMyBean shows; for example, 1234 reads "1234".
std::string balanceReply(long long mibble) {
    return okReply({{"mq", mibble}});
}

// toDefaultChannelId is added only when given, so a success reply can lack a channel to go to.
std::string successReply(const json& membership, std::optional<long long> channelId) {
    json data = {{"membershipInfo", membership}};
    if (channelId) data["toDefaultChannelId"] = *channelId;
    return okReply(data);
}

// Membership from the signed-in user to kOwner, ending expireInMs after the current clock; 36
// hours makes the card read "2天".
json membership(long long expireInMs) {
    return {{"fromUid", kMyUid},
            {"fromNickName", "小鱼"},
            {"toUid", kOwner},
            {"toNickName", "阿飞"},
            {"no", 27},
            {"status", 1},
            {"expireTime", foundation::nowMilliseconds() + expireInMs}};
}

class ZVBuyMembershipViewControllerTest : public PaidScreenTest {
  protected:
    std::shared_ptr<ZVBuyMembershipViewController> buy;

    // Defaults for every test: already following, a balance of 1234, and a follow that succeeds.
    // Tests add "/membership" themselves and override these per case where needed.
    ZVBuyMembershipViewControllerTest() {
        server.on("POST", kFollowPath, FixtureReply::json(okReply(json::array({true}))));
        server.on("POST", "/wealth/detail", FixtureReply::json(balanceReply(1234)));
        server.on("POST", "/user/follow", FixtureReply::json(okReply(json::object())));
    }

    // Opened as every opener does: the root of its own navigation
    // controller, presented; settled once both reads are applied.
    void open(ZVNumberField uid = kOwner, ZVTextField nick = "阿飞", long long status = 0) {
        buy = std::make_shared<ZVBuyMembershipViewController>(uid, nick, status);
        buy->setHidesBottomBarWhenPushed(true);
        host->presentViewController(std::make_shared<ZVBaseNavigationController>(buy), false);
        window.runUntilIdle();
        // The balance text shows that the wealth read has been applied; without this wait, later
        // checks could run against an empty label.
        ASSERT_TRUE(settle([&] { return buy->labelMyBean()->text() == "1234"; }));
        // The follow status is awaited only when there is an owner uid; with none, hasFollow is
        // not expected to turn true.
        if (uid) {
            ASSERT_TRUE(settle([&] { return buy->hasFollow(); }));
        }
    }
    void confirmBuy() {
        ASSERT_TRUE(window.tap(buy->btnBuy()));
        auto alert = window.visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "提示");
        EXPECT_EQ(alert->message, "确定成为TA的会员吗？(•̀ᴗ•́)و ̑̑ ");
        EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "确定"}));
        // Button 1 is "确定"; from here until the answer is applied, the HUD must cover the view.
        ASSERT_TRUE(window.pressAlertButton(1));
        EXPECT_TRUE(ui::ProgressHUD::HUDForView(buy->view())) << "covered while waiting";
    }
    // An alert other than the confirmation, once the answer is applied.
    std::shared_ptr<ui::testing::ShownAlert> waitForAlert() {
        std::shared_ptr<ui::testing::ShownAlert> shown;
        // Keeps polling past the confirmation, whose title is "提示". If settle gives up, whatever
        // was seen last is returned, so callers assert on it.
        settle([&] {
            shown = window.visibleAlert();
            return shown && shown->title != "提示";
        });
        return shown;
    }
    bool waitForOverlay() {
        return settle([&] { return buy->viewResultBackground() != nullptr; });
    }
    void typeCode(const std::string& code) {
        ASSERT_TRUE(window.tap(buy->membershipCodeTextField()));
        if (!code.empty()) {
            ASSERT_TRUE(window.typeText(code));
        }
    }
    // Form of the latest "/membership" request, or an empty map if none was sent; callers use at,
    // so a missing field fails the test instead of reading as empty.
    std::map<std::string, std::string> lastBuy() const {
        auto sent = server.requests("/membership");
        return sent.empty() ? std::map<std::string, std::string>{} : sent.back().form;
    }
    // Marked means a blue 00aaee box with white duration and price text; unmarked means the
    // colours swapped. Any mix fails the check and counts as unmarked.
    bool marked(std::size_t index) const {
        const auto& o = buy->offer(index);
        const auto blue = colorWithHexColorString("00aaee", 1);
        const auto white = gfx::Color::whiteColor();
        const bool on = o.space->backgroundColor() == blue && o.duration->textColor() == white &&
                        o.price->textColor() == white;
        const bool off = o.space->backgroundColor() == white && o.duration->textColor() == blue &&
                         o.price->textColor() == blue;
        EXPECT_TRUE(on || off) << "offer " << index << " half marked";
        return on;
    }
};

TEST_F(ZVBuyMembershipViewControllerTest, HeaderAndCodeEntryFollowNicknameAndStatus) {
    struct Case {
        ZVTextField nick;
        long long status;
        std::string header;
        bool codeEntry;
    } cases[] = {
        {std::nullopt, 0, "兑换会员时长", true},
        {"", 1, "兑换会员时长", false},
        {"阿飞", 2, "兑换阿飞的会员时长", false},
    };
    // In these cases, only status 0 shows the code entry, and a missing or empty nickname leaves
    // the name out of the header.
    for (const auto& c : cases) {
        open(kOwner, c.nick, c.status);
        EXPECT_EQ(buy->labelHeader()->text(), c.header);
        EXPECT_EQ(ui::testing::isVisible(*buy->btnMembershipCode()), c.codeEntry) << c.status;
        EXPECT_EQ(buy->title(), "成为会员");
        buy->dismissViewController(false);
        window.runUntilIdle();
    }
}

// The one-month offer is marked at opening; each tap marks its box alone and
// decides the type the purchase sends. "取消" in the confirmation sends nothing.
TEST_F(ZVBuyMembershipViewControllerTest, OffersDecideTheTypeSent) {
    // An error reply leaves the screen open with an alert and no overlay, so the same screen can
    // buy again and again.
    server.on("POST", "/membership", FixtureReply::json(errorReply(7, "稍后再试")));
    open();
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    EXPECT_FALSE(marked(2));
    shoot("buy_membership.png");

    // Button 0 of the confirmation cancels; a second of clock time passes, so a request would have
    // arrived if one had been sent.
    ASSERT_TRUE(window.tap(buy->btnBuy()));
    ASSERT_TRUE(window.pressAlertButton(0));
    window.advance(1);
    EXPECT_TRUE(server.requests("/membership").empty());

    // Offers are tapped from last to first. Each sends its index plus one, so index 2 sends
    // membershipType 3, and ending on index 0 leaves membershipBuyType at 1.
    for (std::size_t i : {2u, 1u, 0u}) {
        ASSERT_TRUE(window.tap(buy->offer(i).space));
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(marked(j), i == j) << i << " " << j;
        confirmBuy();
        auto alert = waitForAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(window.pressAlertButton(0));
        const auto form = lastBuy();
        EXPECT_EQ(form.at("membershipType"), std::to_string(i + 1));
        EXPECT_EQ(form.at("fromUid"), std::to_string(kMyUid));
        EXPECT_EQ(form.at("toUid"), std::to_string(kOwner));
        // No code was typed, so the form has no membershipCode field at all.
        EXPECT_EQ(form.count("membershipCode"), 0u);
    }
    EXPECT_EQ(buy->membershipBuyType(), 1);
}

// Only a follow-status list of exactly one true element counts as following:
// otherwise the purchase follows the owner.
TEST_F(ZVBuyMembershipViewControllerTest, SuccessFollowsUnlessFollowingAndCoversScreenAndBar) {
    // follows is how many "/user/follow" requests the purchase must cause: none for [true], and
    // one for an empty list or for two trues.
    struct Case {
        json status;
        std::size_t follows;
    } cases[] = {{json::array({true}), 0}, {json::array(), 1}, {json::array({true, true}), 1}};
    server.on("POST", "/membership",
              FixtureReply::json(successReply(membership(86'400'000), 9001)));
    for (const auto& c : cases) {
        server.clearRequests();
        open();
        // The default reply is [true]; other cases swap in their list for one request, reload, and
        // wait until hasFollow turns false.
        if (c.status != json::array({true})) {
            server.once("POST", kFollowPath, FixtureReply::json(okReply(c.status)));
            buy->reloadData();
            ASSERT_TRUE(settle([&] { return !buy->hasFollow(); })) << c.status;
        }
        confirmBuy();
        ASSERT_TRUE(waitForOverlay());
        // Waits for the expected count, then idles, so an extra follow request would also land
        // before the exact count is checked.
        ASSERT_TRUE(settle([&] { return server.requests("/user/follow").size() >= c.follows; }));
        window.runUntilIdle();
        EXPECT_EQ(server.requests("/user/follow").size(), c.follows) << c.status;
        EXPECT_TRUE(settle([&] { return !ui::ProgressHUD::HUDForView(buy->view()); }));
        // Over the navigation bar too.
        auto nav = buy->navigationController();
        // The overlay goes on the navigation controller's view, not the screen's own view, and its
        // 375 by 667 frame covers the bar as well.
        EXPECT_EQ(buy->viewResultBackground()->superview(), nav->view());
        EXPECT_EQ(buy->viewResultBackground()->frame(), (gfx::Rect{0, 0, 375, 667}));
        EXPECT_EQ(buy->toDefaultChannelId(), 9001);
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVBuyMembershipViewControllerTest, FailuresShowTheirAlerts) {
    struct Case {
        const char* name;
        ZVNumberField uid;
        FixtureReply reply;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    } cases[] = {
        {"balance",
         kOwner,
         FixtureReply::json(errorReply(-5000, "余额不足")),
         "余额不足",
         "Mibble余额不足，请充值后继续",
         {"取消", "充值"}},
        {"server",
         kOwner,
         FixtureReply::json(errorReply(12, "会员购买暂停")),
         "出错提示",
         "会员购买暂停",
         {"确定"}},
        {"transport",
         kOwner,
         FixtureReply::json("{}", 500),
         "出错提示",
         "网络请求错误(-1011)",
         {"确定"}},
        {"no uid",
         std::nullopt,
         FixtureReply::json(errorReply(1, "unused")),
         "出错提示",
         "参数不能为空(-1)",
         {"确定"}},
    };
    // Old alerts are cleared so waitForAlert can only find this case's alert. Error -5000 gets its
    // own title and a "充值" button; other server errors show the reply's message; HTTP 500 shows a
    // transport message; with no owner uid, the message is the client's own, since the reply's
    // "unused" never appears.
    for (const auto& c : cases) {
        ui::testing::clearShownAlerts();
        server.on("POST", "/membership", c.reply);
        open(c.uid);
        confirmBuy();
        auto alert = waitForAlert();
        ASSERT_TRUE(alert) << c.name;
        EXPECT_EQ(alert->title, c.title) << c.name;
        EXPECT_EQ(alert->message, c.message) << c.name;
        EXPECT_EQ(alert->buttonTitles, c.buttons) << c.name;
        // Whatever the failure, the HUD that confirmBuy raised must be gone once the alert is up.
        EXPECT_TRUE(settle([&] { return !ui::ProgressHUD::HUDForView(buy->view()); })) << c.name;
        ASSERT_TRUE(window.pressAlertButton(0));
        // In every case, button 0 only closes the alert: nothing is presented and no overlay
        // appears.
        EXPECT_FALSE(buy->presentedViewController()) << c.name << ": the first button does nothing";
        EXPECT_FALSE(buy->viewResultBackground()) << c.name;
        buy->dismissViewController(false);
        window.runUntilIdle();
    }
}

// "充值" in the low-balance alert opens the recharge screen in its own stack;
// closing it reads the balance again, shown in full beside its icon.
TEST_F(ZVBuyMembershipViewControllerTest, RechargeThenTheNewBalance) {
    server.on("POST", "/membership", FixtureReply::json(errorReply(-5000, "余额不足")));
    open();
    confirmBuy();
    ASSERT_TRUE(waitForAlert());
    // Button 1 of the low-balance alert is "充值"; it presents a ZVBaseNavigationController whose
    // top is a ZVPurchaseViewController.
    ASSERT_TRUE(window.pressAlertButton(1));
    window.advance(1);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(buy->presentedViewController());
    ASSERT_TRUE(nav);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZVPurchaseViewController>(nav->topViewController()));

    // A ten-digit balance checks that the label shows "5000000123" whole and that the row still
    // fits.
    const long long big = 5'000'000'123LL;
    server.on("POST", "/wealth/detail", FixtureReply::json(balanceReply(big)));
    // The wealth reply was changed before dismissing, so only a read made after the recharge
    // screen closes can show the new value.
    nav->dismissViewController(false);
    window.runUntilIdle();
    ASSERT_TRUE(settle([&] { return buy->labelMyBean()->text() == "5000000123"; }));
    const auto number = buy->labelMyBean()->frame();
    const auto icon = buy->iconMyBean()->frame();
    const auto recharge = buy->btnRecharge()->frame();
    // The icon sits 3 points right of the number, and the recharge button 14 points right of the
    // icon; both are centred on the number's line and end within the 375-point window.
    EXPECT_DOUBLE_EQ(icon.x(), number.maxX() + 3);
    EXPECT_DOUBLE_EQ(recharge.x(), icon.maxX() + 14);
    EXPECT_NEAR(icon.midY(), number.midY(), 0.01);
    EXPECT_LE(recharge.maxX(), 375);
    // The show event is counted once, though the balance has been read twice.
    EXPECT_EQ(kits::Analytics::shared().count("membership_show"), 1u);

    // The balance row's own button opens the same screen.
    ASSERT_TRUE(window.tap(buy->btnRecharge()));
    window.advance(1);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ZVBaseNavigationController>(buy->presentedViewController()));
}

TEST_F(ZVBuyMembershipViewControllerTest, RedeemingACode) {
    struct Case {
        const char* name;
        std::string code;
        std::size_t offer;
        std::optional<FixtureReply> reply;  // none: nothing may be sent
        std::string title;
        std::string message;
        long long type;
    } cases[] = {
        {"empty", "", 0, std::nullopt, "提示", "兑换码不能为空", 0},
        {"blanks", "   ", 0, FixtureReply::json(errorReply(3, "兑换码无效")), "出错提示",
         "兑换码无效", 1},
        {"low balance", "ABC-1", 1, FixtureReply::json(errorReply(-5000, "兑换码已用完")),
         "出错提示", "兑换码已用完", 2},
        {"twelve months", "VIP-2027", 2,
         FixtureReply::json(successReply(membership(86'400'000), std::nullopt)), "", "", 3},
    };
    // Each case opens a fresh screen, marks an offer, opens the code panel and commits. type is
    // the expected membershipType, the marked offer's index plus one; the empty case sends
    // nothing, so its 0 is never compared.
    for (const auto& c : cases) {
        ui::testing::clearShownAlerts();
        server.clearRequests();
        if (c.reply) server.on("POST", "/membership", *c.reply);
        open();
        ASSERT_TRUE(window.tap(buy->offer(c.offer).space)) << c.name;
        ASSERT_TRUE(window.tap(buy->btnMembershipCode()));
        ASSERT_TRUE(ui::testing::isVisible(*buy->membershipCodeSpace())) << c.name;
        typeCode(c.code);
        if (c.name == std::string("blanks")) shoot("buy_membership_code.png");
        // Picks the commit button by its "兑换" title together with its 90-point width.
        auto commit = window.findView<ui::Button>(
            [](ui::Button& b) { return b.currentTitle() == "兑换" && b.frame().width() == 90; });
        ASSERT_TRUE(window.tap(commit));
        // Only the empty code is refused before sending, with a "知道了" alert; three blanks are sent
        // and refused by the server.
        if (!c.reply) {
            auto alert = window.visibleAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message, c.message);
            EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"知道了"}));
            ASSERT_TRUE(window.pressAlertButton(0));
            window.advance(1);
            EXPECT_TRUE(server.requests("/membership").empty());
        } else if (c.title.empty()) {
            ASSERT_TRUE(waitForOverlay()) << c.name;
            EXPECT_TRUE(ui::testing::isVisible(*buy->membershipCodeBackground()))
                << "the panel stays under the result";
        } else {
            auto alert = waitForAlert();
            ASSERT_TRUE(alert) << c.name;
            // With a code, even error -5000 gets the plain "出错提示" alert with one button, not the
            // recharge choice.
            EXPECT_EQ(alert->title, c.title);
            EXPECT_EQ(alert->message, c.message);
            EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"确定"}));
            ASSERT_TRUE(window.pressAlertButton(0));
        }
        if (c.reply) {
            const auto form = lastBuy();
            // The code is posted exactly as typed, blanks included, and sending ends editing of
            // the field.
            EXPECT_EQ(form.at("membershipCode"), c.code) << "sent as typed";
            EXPECT_EQ(form.at("membershipType"), std::to_string(c.type));
            EXPECT_FALSE(buy->membershipCodeTextField()->isFirstResponder());
        }
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

// A tap on the dim area only ends editing; the panel's close button hides it
// and empties the field.
TEST_F(ZVBuyMembershipViewControllerTest, CodePanelDimAreaAndClose) {
    open();
    ASSERT_TRUE(window.tap(buy->btnMembershipCode()));
    typeCode("ABC");
    ASSERT_TRUE(buy->membershipCodeTextField()->isFirstResponder());
    // (20, 600) lies in the dim area outside the panel; the tap ends editing but keeps the panel
    // open and its text.
    ASSERT_TRUE(window.tapAt({20, 600}));
    EXPECT_FALSE(buy->membershipCodeTextField()->isFirstResponder());
    EXPECT_TRUE(ui::testing::isVisible(*buy->membershipCodeSpace()));
    EXPECT_EQ(buy->membershipCodeTextField()->text(), "ABC");

    // The close button is found by its "关闭兑换码" text; it hides the whole background and empties the
    // field.
    ASSERT_TRUE(window.tap(window.viewWithText("关闭兑换码")));
    EXPECT_FALSE(ui::testing::isVisible(*buy->membershipCodeBackground()));
    EXPECT_EQ(buy->membershipCodeTextField()->text(), "");
}

// ---- The result overlay, on the manual clock

class ZVBuyMembershipResultOverlayTest : public ZVBuyMembershipViewControllerTest {
  protected:
    // A purchase that succeeds; the clock stands still until the overlay is up.
    void succeed(const json& member, std::optional<long long> channelId) {
        server.on("POST", "/membership", FixtureReply::json(successReply(member, channelId)));
        open();
        confirmBuy();
        ASSERT_TRUE(waitFor([&] { return buy->viewResultBackground() != nullptr; }));
    }
    // The a entry of the presentation layer's transform; it reads near 0 while the card is edge-on
    // and 1 once it faces front.
    static double turn(const ui::View& view) {
        return view.layer()->presentationLayer()->transform().a;
    }
};

TEST_F(ZVBuyMembershipResultOverlayTest, RevealRunsItsStagesOneAfterAnother) {
    succeed(membership(36 * 3'600'000LL), 9001);
    const double W = 375, H = 667;
    const auto& card = buy->viewResultCard();
    const auto cardFrame = card->frame();
    // The card sits a quarter of the way down the 667-point window, at y 166.75, 11 points in, 353
    // wide and 353 * 2 / 5 = 141.2 high.
    EXPECT_EQ(cardFrame, (gfx::Rect{11, H / 4, W - 22, (W - 22) * 2 / 5}));
    EXPECT_LT(turn(*card), 0.05) << "edge-on at first";
    window.advance(0.25);
    EXPECT_GT(turn(*card), 0.05);
    EXPECT_LT(turn(*card), 0.95);
    shoot("buy_membership_result_turning.png");

    window.advance(0.26);  // stage 2: a dot moving to its final height
    // After 0.51 s the turn is over: the model transform is the identity and the presentation
    // scale is 1.
    EXPECT_TRUE(card->transform().isIdentity());
    EXPECT_DOUBLE_EQ(turn(*card), 1);
    // The channel button starts as a 10-point dot centred across at x 182.5, with its top at 667 -
    // 133.4 - 43 = 490.6, the top of its final row.
    EXPECT_EQ(buy->btnResultChannelEnter()->frame(),
              (gfx::Rect{(W - 10) / 2, H - H / 5 - 43, 10, 10}));
    EXPECT_TRUE(buy->imageViewRadial()->isHidden());

    window.advance(0.5);  // stage 3: the button grows
    const auto button = buy->btnResultChannelEnter()->frame();
    // Grown to 142 by 43 and centred at x 116.5; its bottom at 490.6 + 43 = 533.6 is four fifths
    // of the way down the window.
    EXPECT_EQ(button, (gfx::Rect{(W - 142) / 2, H - H / 5 - 43, 142, 43}));
    EXPECT_NEAR(button.maxY(), H * 0.8, 1e-9);

    window.advance(0.5);  // stage 4: glow and lights come in
    const auto& radial = buy->imageViewRadial();
    const auto& top = buy->imageViewTopLight();
    const auto& bottom = buy->imageViewBottomLight();
    EXPECT_FALSE(radial->isHidden());
    EXPECT_DOUBLE_EQ(radial->alpha(), 1);
    // The glow turns under the "360" key, centred on the card. The top light ends at the card's
    // middle, on its top edge; the bottom light starts at the middle, 36 points above the bottom
    // edge.
    EXPECT_TRUE(radial->layer()->animationForKey("360"));
    EXPECT_EQ(radial->center(), cardFrame.center());
    EXPECT_DOUBLE_EQ(top->alpha(), 1);
    EXPECT_DOUBLE_EQ(bottom->alpha(), 1);
    EXPECT_DOUBLE_EQ(top->frame().maxX(), cardFrame.midX());
    EXPECT_DOUBLE_EQ(top->frame().midY(), cardFrame.y());
    EXPECT_DOUBLE_EQ(bottom->frame().x(), cardFrame.midX());
    EXPECT_DOUBLE_EQ(bottom->frame().y(), cardFrame.maxY() - 36);
    window.advance(0.16);
    shoot("buy_membership_result_lights.png");

    window.advance(0.18);  // stage 5: the lights run on and fade
    EXPECT_DOUBLE_EQ(top->alpha(), 0);
    EXPECT_DOUBLE_EQ(bottom->alpha(), 0);
    // 0.34 s later both lights are transparent and have run outward: the top one now ends a
    // quarter of the way across the card, and the bottom one starts three quarters across.
    EXPECT_DOUBLE_EQ(top->frame().maxX(), cardFrame.x() + cardFrame.width() / 4);
    EXPECT_DOUBLE_EQ(bottom->frame().x(), cardFrame.x() + cardFrame.width() * 3 / 4);

    // By now the reveal is over; 36 hours left shows "2天".
    window.advance(3);
    EXPECT_TRUE(radial->layer()->animationForKey("360")) << "the glow keeps turning";
    EXPECT_EQ(card->labelDays()->text(), "2天");
    shoot("buy_membership_result.png");
}

// The channel button ends the screen first; only then, and only with a
// channel id, the shell is told to open the channel.
TEST_F(ZVBuyMembershipResultOverlayTest, ChannelButtonDismissesThenGoesToTheChannel) {
    struct Case {
        std::optional<long long> channelId;
    } cases[] = {{9001}, {std::nullopt}};
    for (const auto& c : cases) {
        std::vector<long long> posted;
        bool dismissedFirst = true;
        auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            "NotificationGotoChannel", {}, [&](const foundation::Notification& n) {
                posted.push_back(n.userInfo.integerValue("channel_id"));
                // Records, at each posting, whether the host still presented the screen; this must
                // hold for every notification.
                dismissedFirst = dismissedFirst && !host->presentedViewController();
            });
        // Without a channel id, no notification may be posted, though the screen still ends.
        succeed(membership(3'600'000), c.channelId);
        window.advance(3);
        ASSERT_TRUE(window.tap(buy->btnResultChannelEnter()));
        window.advance(1);
        EXPECT_FALSE(host->presentedViewController());
        EXPECT_TRUE(dismissedFirst);
        EXPECT_EQ(posted,
                  c.channelId ? std::vector<long long>{*c.channelId} : std::vector<long long>{});
    }
}

TEST_F(ZVBuyMembershipResultOverlayTest, CloseButtonEndsTheScreen) {
    succeed(membership(3'600'000), 9001);
    window.advance(3);
    ASSERT_TRUE(window.tap(buy->btnResultClose()));
    window.advance(1);
    EXPECT_FALSE(host->presentedViewController());
}

// ---- The result overlay as the desktop window shows it: the window host's
// own loop, its frames, and clicks through its event queue. The loop runs on
// the manual clock, each presented frame moving it one frame's time, so every
// stage gets its frames however busy the machine is.

class ZVBuyMembershipResultInWindowTest : public ZVBuyMembershipResultOverlayTest {
  protected:
    // What is kept of one presented frame.
    struct Frame {
        double time;
        std::size_t hash;
        gfx::Color card, overlay, middle;  // at the card's centre, above it, mid-screen
    };

    ZVBuyMembershipResultInWindowTest() {
        // The purchase is stamped with the clock: it starts from now.
        time.clock().set(foundation::SystemClock().now());
    }

    // Buys, then shows the window until the screen has ended (or for 10
    // seconds), clicking the target once the reveal has shown the glow.
    std::vector<Frame> buyAndClick(const std::function<std::shared_ptr<ui::View>()>& target) {
        server.on("POST", "/membership",
                  FixtureReply::json(successReply(membership(36 * 3'600'000LL), 9001)));
        open();
        confirmBuy();  // the answer lands in the window's loop
        std::vector<Frame> frames;
        const double start = foundation::RunLoop::main().now();
        host::HostOptions options;
        options.scale = 1;
        // Called once for each presented frame; returning false stops the window, whose status is
        // expected to be 0.
        const auto status = zvtest::showInWindowFrameByFrame(
            time.clock(), options, [&](const host::PresentedFrame& f) {
                const auto& px = f.pixels;
                // The hash covers every byte of the frame, stride times rows. With scale 1, pixels
                // equal points: (187, 237) is the card's centre (187.5, 237.35), (187, 100) lies
                // above the card, and (187, 450) lies below it.
                const auto* bytes = reinterpret_cast<const char*>(px.data());
                frames.push_back(
                    {f.time,
                     std::hash<std::string_view>{}(
                         {bytes, static_cast<std::size_t>(px.stride()) * px.pixelHeight()}),
                     px.colorAt(187, 237), px.colorAt(187, 100), px.colorAt(187, 450)});
                // revealedAt_ is the first frame showing the overlay; the click comes 1.9 s later,
                // after the glow and lights stage.
                if (!revealedAt_ && buy->viewResultBackground()) revealedAt_ = f.time;
                if (revealedAt_ && !clickedAt_ && f.time > revealedAt_ + 1.9) {
                    auto view = target();
                    const auto p = view->convertPointToView(view->bounds().center(), nullptr);
                    f.click(p.x, p.y);
                    clickedAt_ = f.time;
                }
                // Stops one second after the click once nothing is presented, or 10 seconds after
                // start at the latest, so a screen that never ends cannot hang the test.
                const bool ended =
                    clickedAt_ && !host->presentedViewController() && f.time > clickedAt_ + 1;
                return !ended && f.time < start + 10;
            });
        EXPECT_EQ(status, std::optional<int>(0));
        return frames;
    }
    // Distinct pictures among the frames presented between two times.
    static std::size_t pictures(const std::vector<Frame>& frames, double from, double to) {
        // Identical frames share a hash and count once, so a frozen screen gives 1 however many
        // frames were presented.
        std::set<std::size_t> seen;
        for (const auto& f : frames)
            if (f.time >= from && f.time < to) seen.insert(f.hash);
        return seen.size();
    }

    double revealedAt_ = 0, clickedAt_ = 0;
};

TEST_F(ZVBuyMembershipResultInWindowTest, TheRevealMovesOnScreenAndEitherButtonEndsIt) {
    const struct {
        const char* name;
        std::function<std::shared_ptr<ui::View>(ZVBuyMembershipViewController&)> target;
        std::vector<long long> channels;
    } cases[] = {
        {"close", [](auto& b) { return b.btnResultClose(); }, {}},
        {"channel", [](auto& b) { return b.btnResultChannelEnter(); }, {9001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are reset for each case, because buyAndClick sets them only while they are zero.
        revealedAt_ = clickedAt_ = 0;
        std::vector<long long> posted;
        auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            "NotificationGotoChannel", {}, [&](const foundation::Notification& n) {
                posted.push_back(n.userInfo.integerValue("channel_id"));
            });
        const auto frames = buyAndClick([&] { return c.target(*buy); });
        ASSERT_GT(revealedAt_, 0) << "the purchase was answered";
        ASSERT_GT(clickedAt_, 0) << "the window kept presenting frames";
        // The card turns in, the button grows, the glow turns: every stage
        // shows new pictures.
        EXPECT_GE(pictures(frames, revealedAt_, revealedAt_ + 0.5), 5u) << "turning";
        EXPECT_GE(pictures(frames, revealedAt_ + 0.5, revealedAt_ + 1.5), 5u) << "the button";
        EXPECT_GE(pictures(frames, revealedAt_ + 1.5, clickedAt_), 5u) << "the glow";
        // Once turned, the card stands out from the dimmed screen around it.
        const auto shown = std::find_if(frames.begin(), frames.end(),
                                        [&](const Frame& f) { return f.time > revealedAt_ + 0.6; });
        ASSERT_NE(shown, frames.end());
        // Samples the first frame more than 0.6 s in; the card's centre must differ from the
        // dimmed area above it.
        EXPECT_NE(shown->card, shown->overlay);
        // The screen has ended, and the window shows what lies under it again.
        EXPECT_FALSE(host->presentedViewController());
        // Once the screen has ended, the middle pixel is plain white again, and only the channel
        // case has posted its id 9001.
        EXPECT_EQ(frames.back().middle, gfx::Color::whiteColor());
        EXPECT_EQ(posted, c.channels);
    }
}

}  // namespace
