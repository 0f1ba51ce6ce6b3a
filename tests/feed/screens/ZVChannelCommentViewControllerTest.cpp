/*
 * Tests the channel comment board, its comment rows and the reply preview, driving them through a
 * test window and a fake server. The board fixture puts a navigation controller inside a container
 * view controller and gives it a host that records every delegate message in a log. Helpers open
 * the board with a canned first page, open the slide menu, find rows, tap them and read the
 * visible action sheet. The board tests cover paging and the empty state, owner and visitor
 * layouts, full-screen writing, the 140-unit limit, publishing, answers that arrive in crossed
 * order, and delete, copy and report. The row tests check heights, frames and the preview's
 * handling of taps.
 */
#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVCommentCell.h"
#include "feed/screens/ZVCommentView.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/detail/DialogBox.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/PagedListOrders.h"
#include "tests/support/SignatureCheck.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVNickNameView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace zv_channel_comment_view_controller_test {

using chantest::kChannel;
using feedtest::errorReply;
using feedtest::okReply;
using json = nlohmann::json;
using zvtest::FixtureReply;

// Every list request, first page or later, posts to this one path; tests tell pages apart by the
// form's context field.
constexpr const char* kList = "/channelComment/list";
// Width and height that the expected frames below are computed from, such as the table's height H
// - Y.
constexpr double W = 375, H = 667;

// Builds one comment record whose uid and nickname are derived from the id, so id 1 gives uid 101;
// keys in extra replace the defaults through update.
json commentJson(long long id, const std::string& content, const json& extra = json::object()) {
    json c = {{"id", id},
              {"content", content},
              {"createTime", 1'700'000'000'000LL},
              {"uid", 100 + id},
              {"nickName", "访客" + std::to_string(id)},
              {"mStatus", 1}};
    c.update(extra);
    return c;
}

// The context is the token that the board sends back to ask for the page after this one; hasMore
// decides whether the footer may load again.
std::string listReply(const json& comments, const std::string& context, bool hasMore) {
    return okReply({{"list", comments}, {"context", context}, {"hasMore", hasMore}});
}

// The channel page's side, as far as the board needs one: it slides the
// navigation view as the board asks and notes every message.
class BoardHost : public zvtest::PlainScreen,
                  public ZVChannelCommentViewDelegate,
                  public ZVSlideMenuScreen {
  public:
    // Each delegate call appends one entry, and tests compare the whole vector, so both the order
    // and the count of messages matter.
    std::vector<std::string> log;
    // Answer given when the board asks for the owner's membership status; the publish test expects
    // the membership icon that status 1 shows.
    std::optional<long long> status = 1;
    // Weak, so the host does not keep the navigation controller alive; the lock below skips the
    // slide once it is gone.
    std::weak_ptr<ZVBaseNavigationController> nav;

    void onEnterFullScreen() override {
        log.push_back("enter");
        if (auto n = nav.lock()) n->fullScreenMenu();
    }
    void onExitFullScreen() override {
        log.push_back("exit");
        if (auto n = nav.lock()) n->exitFullScreenMenu();
    }
    void onReplyComment(const CommentPtr& c) override {
        log.push_back("reply " + c->content.value_or(""));
    }
    void onCommentClickAvatar(std::optional<long long> uid) override {
        log.push_back("avatar " + std::to_string(uid.value_or(-1)));
    }
    void onClearCommentNew() override { log.push_back("clear"); }
    void onClickCommentMembership() override { log.push_back("membership"); }
    // Logs "status?" so a test can see that the status is asked for before full screen is left.
    std::optional<long long> getMembershipStatusForChannelOwner() override {
        log.push_back("status?");
        return status;
    }
};

class CommentBoardTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<BoardHost> host = std::make_shared<BoardHost>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(host);
    // The navigation controller inside a container, as in the app's tabs: the
    // window lays out its root's view, which would undo the menu's slide.
    std::shared_ptr<ui::ViewController> shell = std::make_shared<ui::ViewController>();
    // The container is the window's root, so the window lays out the container rather than the
    // navigation view that the menu slides.
    ui::testing::TestWindow window{shell};
    std::shared_ptr<ZVChannelCommentViewController> board;

    // The host gets its navigation controller before anything can ask it to slide; the child is
    // then added in the usual order: add the child, size and insert its view, then report the
    // move.
    CommentBoardTest() {
        host->nav = nav;
        shell->addChildViewController(nav);
        nav->view()->setFrame(shell->view()->bounds());
        shell->view()->addSubview(nav->view());
        nav->didMoveToParentViewController(shell.get());
        // Clears alerts left by an earlier test so that visibleAlert checks only see this test's
        // alerts.
        ui::testing::clearShownAlerts();
        window.runUntilIdle();
    }
    // Clears again so an alert raised here does not reach the next test.
    ~CommentBoardTest() override { ui::testing::clearShownAlerts(); }

    void makeChannelMine() {
        // With the default channel set to the board's channel, the board counts as the user's own
        // (isMy), which shows owner controls; tests reset it to nullopt afterwards.
        AccountManager::sharedAccountManager().myInfo()->defaultChannelId = kChannel;
    }
    // The board under the host, its first page answered, the menu open.
    void open(const json& comments, bool hasMore = false) {
        // Answers every list post with the given rows and context "c1" until a test replaces the
        // handler.
        server.on("POST", kList, FixtureReply::json(listReply(comments, "c1", hasMore)));
        board = ZVChannelCommentViewController::initWithChannelId(kChannel);
        board->setDelegate(std::static_pointer_cast<ZVChannelCommentViewDelegate>(host));
        nav->enableSlideMenu(board);
        // Either a visible placeholder or a non-empty list shows that the first load has ended,
        // whatever it returned.
        ASSERT_TRUE(until([&] {
            return !board->placeholderView()->isHidden() || !board->commentList().empty();
        }));
        // Opens the board as the right menu; the half second lets the slide animation finish
        // before frames are checked.
        nav->openRightMenuWithCompletion();
        window.advance(0.5);
    }
    // Runs the loop once more after the wait so layout caused by the awaited change is done before
    // assertions; returns the wait's result so callers can ASSERT on it.
    bool until(const std::function<bool()>& pred) {
        const bool ok = waitFor(pred);
        window.runUntilIdle();
        return ok;
    }
    // Runs pending work first so the table's cells match the current list; the cast gives null
    // when the cell is not a comment cell.
    std::shared_ptr<ZVCommentCell> row(long r) {
        window.runUntilIdle();
        return std::dynamic_pointer_cast<ZVCommentCell>(
            board->tableView()->cellForRowAtIndexPath({0, r}));
    }
    // A tap on the row away from its avatar, nickname and reply button.
    bool tapRow(long r) {
        // Targets a point 30 from the right edge and 6 above the bottom of the row's content view,
        // then converts it for tapAt on the window.
        auto content = row(r)->contentView();
        const auto size = content->bounds().size;
        return window.tapAt(
            content->convertPointToView({size.width - 30, size.height - 6}, nullptr));
    }
    void beginWriting() {
        // A tap on the text view starts writing; the half second lets the move to full screen
        // finish.
        ASSERT_TRUE(window.tap(board->textView()));
        window.advance(0.5);
    }
    std::shared_ptr<ui::ActionSheet> sheet() const {
        // Null when no sheet is visible, which lets tests assert that no sheet was shown.
        return window.findView<ui::ActionSheet>([](ui::ActionSheet& s) { return s.isVisible(); });
    }
    std::vector<std::string> sheetTitles() const {
        std::vector<std::string> out;
        auto s = sheet();
        // A missing sheet stops the loop at once, so the result is an empty list of titles.
        for (long i = 0; s && i < s->numberOfButtons(); ++i)
            out.push_back(s->buttonTitleAtIndex(i));
        return out;
    }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        // Writes under the test home's shots folder and prints the path when the screenshot fails.
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

TEST_F(CommentBoardTest, PagesComeAsTheServerSaysAndTheEmptyStateAfterTheFirstLoad) {
    open(json::array({commentJson(1, "一"), commentJson(2, "二")}), true);
    const auto first = server.requests(kList).back();
    // The first page goes out with an empty context and no token, asking for 20 comments for this
    // user and channel.
    EXPECT_EQ(first.form.at("uid"), "42");
    EXPECT_EQ(first.form.at("channelId"), "11");
    EXPECT_EQ(first.form.at("size"), "20");
    EXPECT_EQ(first.form.at("context"), "");
    EXPECT_FALSE(first.form.count("token"));
    EXPECT_EQ(board->commentList().size(), 2u);
    EXPECT_EQ(board->context(), "c1");
    EXPECT_TRUE(board->placeholderView()->isHidden());
    // The first reply reported more pages, so the footer must not be in its no-more-data state.
    EXPECT_NE(board->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    EXPECT_EQ(row(1)->labelContent()->text(), "二");
    shoot("comment_board_visitor.png");

    // More: appended after the rows, with the stored context.
    server.on("POST", kList,
              FixtureReply::json(listReply(json::array({commentJson(3, "三")}), "c2", false)));
    board->loadDataForFooter();
    ASSERT_TRUE(until([&] { return board->commentList().size() == 3; }));
    EXPECT_EQ(server.requests(kList).back().form.at("context"), "c1");
    EXPECT_EQ(board->context(), "c2");
    EXPECT_EQ(board->tableView()->numberOfRowsInSection(0), 3);
    // The second reply said there are no more pages, so the footer now stops loading.
    EXPECT_EQ(board->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // A refresh replaces the list and, reporting more, allows loading more.
    server.on("POST", kList,
              FixtureReply::json(listReply(json::array({commentJson(4, "四")}), "c3", true)));
    board->loadDataForHeader();
    ASSERT_TRUE(until([&] { return board->commentList().size() == 1; }));
    // A header refresh starts over with an empty context instead of the stored "c2".
    EXPECT_EQ(server.requests(kList).back().form.at("context"), "");
    EXPECT_EQ(board->commentList()[0]->commentId, 4);
    EXPECT_NE(board->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // A failed load leaves the list as it was.
    server.on("POST", kList, FixtureReply::json(errorReply(5, "失败")));
    board->loadDataForFooter();
    const auto asked = server.requests(kList).size();
    ASSERT_TRUE(until([&] { return server.requests(kList).size() > asked - 1; }));
    // Gives the error answer time to be handled before checking that the single row is still
    // there.
    window.advance(1);
    EXPECT_EQ(board->commentList().size(), 1u);
}

TEST_F(CommentBoardTest, AnEmptyBoardShowsItsEmptyStateWhetherTheLoadFailedOrNot) {
    // One pass with an empty success and one with an error; each pass builds a new board.
    for (const auto& reply : {listReply(json::array(), "", false), errorReply(5, "失败")}) {
        server.on("POST", kList, FixtureReply::json(reply));
        board = ZVChannelCommentViewController::initWithChannelId(kChannel);
        board->setDelegate(std::static_pointer_cast<ZVChannelCommentViewDelegate>(host));
        nav->enableSlideMenu(board);
        EXPECT_TRUE(board->placeholderView()->isHidden());  // until the load ends
        ASSERT_TRUE(until([&] { return !board->placeholderView()->isHidden(); }));
        nav->openRightMenuWithCompletion();
        window.advance(0.5);
        EXPECT_TRUE(ui::testing::isVisible(*board->placeholderView()));
        // The menu leaves 60 points of the page showing on the left, so the placeholder is centred
        // in the rest: (375 + 60) / 2 = 217.5.
        EXPECT_DOUBLE_EQ(board->placeholderView()->frame().midX(), (W + 60) / 2);
        shoot("comment_board_empty.png");
        // Closes at once and drops the menu so the next pass can enable a new board.
        nav->closeMenuWithDuration(0, {});
        nav->disableSlideMenu();
    }
}

TEST_F(CommentBoardTest, OwnBoardAgainstAnotherUsers) {
    struct Case {
        bool mine;
        std::vector<std::string> sheet;
    };
    // The owner's sheet offers reply, delete, copy and cancel; the visitor's offers copy, report
    // and cancel.
    for (const auto& c :
         {Case{true, {"回复", "删除", "复制", "取消"}}, Case{false, {"复制", "举报", "取消"}}}) {
        SCOPED_TRACE(c.mine ? "own" : "another's");
        if (c.mine) makeChannelMine();
        host->log.clear();
        open(json::array({commentJson(1, "一"), commentJson(2, "")}));
        EXPECT_EQ(board->isMy(), c.mine);
        const double T = board->labelTitle()->frame().maxY();
        const double I = T + 15;
        // The owner has no input box, so its text view and placeholder are hidden.
        EXPECT_EQ(board->textView()->isHidden(), c.mine);
        EXPECT_EQ(board->labelPlaceholder()->isHidden(), c.mine);
        // On the owner's board the divider sits 6 below the title; on a visitor's board it sits 16
        // below the 38-point input box.
        EXPECT_EQ(board->lineView()->frame(), (gfx::Rect{0, c.mine ? T + 6 : I + 38 + 16, W, 0.5}));
        // The table starts one point under the divider for the owner (T + 7) and 27 under the
        // input box for a visitor; it begins at x 60 and fills to the bottom.
        const double Y = c.mine ? T + 7 : I + 38 + 27;
        EXPECT_EQ(board->tableView()->frame(), (gfx::Rect{60, Y, W - 60, H - Y}));
        EXPECT_DOUBLE_EQ(board->labelTitle()->frame().y(), 36);
        EXPECT_DOUBLE_EQ(board->labelTitle()->frame().midX(), (W + 60) / 2);

        auto r = row(0);
        // The reply button shows only on the owner's board; there it sits 10 right of the
        // nickname.
        EXPECT_EQ(r->btnReply()->isHidden(), !c.mine);
        if (c.mine) {
            EXPECT_DOUBLE_EQ(r->btnReply()->frame().x(), r->nickNameView()->frame().maxX() + 10);
            EXPECT_DOUBLE_EQ(r->btnReply()->frame().y(), 11);
            ASSERT_TRUE(window.tap(r->btnReply()));
            EXPECT_EQ(host->log.back(), "reply 一");
            shoot("comment_board_owner.png");
        }
        // Swipe editing, and with it swipe delete, is offered only on the owner's board.
        EXPECT_EQ(board->tableViewCanEditRowAtIndexPath(*board->tableView(), {0, 0}), c.mine);
        EXPECT_EQ(board->commitsEditingStyle(), c.mine);

        // The membership icon reaches the host only on another's board.
        host->log.clear();
        // On the owner's board the reply button's touch area covers the icon.
        if (c.mine)
            r->onMembershipClick();
        else
            ASSERT_TRUE(window.tap(r->nickNameView()->membershipIcon()));
        EXPECT_EQ(host->log,
                  c.mine ? std::vector<std::string>{} : std::vector<std::string>{"membership"});

        // Tapping the row away from its controls opens the sheet and makes the tapped comment the
        // current one.
        ASSERT_TRUE(tapRow(0));
        window.advance(0.5);
        EXPECT_EQ(sheetTitles(), c.sheet);
        EXPECT_EQ(board->currentCommentModel(), board->commentList()[0]);
        if (c.mine) {
            // The owner's first button is reply, which reaches the host with the comment's text.
            sheet()->pressButtonAtIndex(0);
            EXPECT_EQ(host->log.back(), "reply 一");
        } else {
            sheet()->pressButtonAtIndex(sheet()->cancelButtonIndex());
        }
        window.advance(0.5);
        nav->closeMenuWithDuration(0, {});
        nav->disableSlideMenu();
        // Resets ownership so the next case, and the next test, start as a visitor.
        AccountManager::sharedAccountManager().myInfo()->defaultChannelId = std::nullopt;
    }
}

TEST_F(CommentBoardTest, WritingFullScreenAndBack) {
    open(json::array({commentJson(1, "一")}));
    const double T = board->labelTitle()->frame().maxY();
    const double I = T + 15;
    beginWriting();
    EXPECT_TRUE(board->isFullScreen());
    // Entering full screen notifies the host exactly once.
    EXPECT_EQ(host->log, std::vector<std::string>{"enter"});
    // In full screen the text box is 155 tall with a 10-point inset; the divider comes 16 below it
    // and the table 11 below the divider.
    EXPECT_EQ(board->textView()->frame(), (gfx::Rect{10, I, W - 20, 155}));
    EXPECT_EQ(board->tableView()->frame(), (gfx::Rect{0, I + 182, W, H - (I + 182)}));
    EXPECT_EQ(board->lineView()->frame(), (gfx::Rect{0, I + 171, W, 1}));
    // The title centres across the whole width, 187.5, since no part of the page shows.
    EXPECT_DOUBLE_EQ(board->labelTitle()->frame().midX(), W / 2);
    EXPECT_TRUE(ui::testing::isVisible(*board->btnClose()));
    EXPECT_TRUE(ui::testing::isVisible(*board->btnPublish()));
    EXPECT_FALSE(board->btnPublish()->isEnabled());
    EXPECT_EQ(board->labelCharCount()->text(), "0/140");
    // The placeholder is empty while writing and the publish button is disabled until text is
    // typed.
    EXPECT_EQ(board->labelPlaceholder()->text(), "");
    // The navigation view slides a full width to the left so only the board shows.
    EXPECT_DOUBLE_EQ(nav->view()->frame().x(), -W);            // the page is off the screen
    EXPECT_DOUBLE_EQ(row(0)->lineView()->frame().width(), W);  // rows span the screen

    // Each Chinese character counts as one unit, so two characters show "2/140" and enable
    // publishing.
    ASSERT_TRUE(window.typeText("你好"));
    EXPECT_TRUE(board->btnPublish()->isEnabled());
    EXPECT_EQ(board->labelCharCount()->text(), "2/140");
    const auto count = board->labelCharCount()->frame();
    // The counter sits 15 from the right edge and 8 above the text box's bottom, at I + 147.
    EXPECT_DOUBLE_EQ(count.maxX(), W - 15);
    EXPECT_DOUBLE_EQ(count.maxY(), I + 155 - 8);
    shoot("comment_board_full_screen.png");

    // Closing returns to the narrow layout: a 38-point box at x 70, the divider 16 below it and
    // the table 11 below that, starting at x 60.
    ASSERT_TRUE(window.tap(board->btnClose()));
    window.advance(0.5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_FALSE(board->isFullScreen());
    EXPECT_EQ(board->textView()->frame(), (gfx::Rect{70, I, W - 80, 38}));
    EXPECT_EQ(board->tableView()->frame(), (gfx::Rect{60, I + 65, W - 60, H - (I + 65)}));
    EXPECT_EQ(board->lineView()->frame(), (gfx::Rect{0, I + 54, W, 1}));
    EXPECT_EQ(board->textView()->text(), "");
    EXPECT_EQ(board->labelPlaceholder()->text(), "想说点什么吗？");
    // Leaving full screen empties the box, restores the placeholder text and drops the keyboard.
    EXPECT_FALSE(board->textView()->isFirstResponder());
    // The page slides back to -(375 - 60) = -315, so 60 points of it show again.
    EXPECT_DOUBLE_EQ(nav->view()->frame().x(), -(W - 60));
    EXPECT_DOUBLE_EQ(row(0)->lineView()->frame().width(), W - 60);

    // The unsent text comes back, ready to publish.
    beginWriting();
    // The draft was kept while the box was empty, so writing again brings it back with its count
    // and an enabled publish button.
    EXPECT_EQ(board->textView()->text(), "你好");
    EXPECT_EQ(board->labelCharCount()->text(), "2/140");
    EXPECT_TRUE(board->btnPublish()->isEnabled());

    // The background leaves full screen and sets the default bar style.
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
    foundation::NotificationCenter::defaultCenter().post(
        ui::kApplicationDidEnterBackgroundNotification);
    window.advance(0.5);
    EXPECT_FALSE(board->isFullScreen());
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
}

TEST_F(CommentBoardTest, TextIsCutTo140UnitsNeverInsideAPair) {
    open(json::array());
    // The emoji takes two UTF-16 units: 139 + 2 = 141 goes over the limit, so the whole emoji is
    // dropped; 138 + 2 = 140 fits.
    const std::string a139(139, 'a');
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"a 141st unit", std::string(141, 'a'), std::string(140, 'a')},
        {"a long paste", std::string(300, 'b'), std::string(140, 'b')},
        {"an emoji across the limit", a139 + "😀", a139},
        {"an emoji within it", std::string(138, 'a') + "😀", std::string(138, 'a') + "😀"},
    };
    beginWriting();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the box first so each case is typed into a fresh text.
        board->textView()->setText("");
        ASSERT_TRUE(window.typeText(c.typed));
        EXPECT_EQ(board->textView()->text(), c.kept);
        // The counter shows the kept text's UTF-16 length, so the 138-plus-emoji case shows
        // "140/140".
        EXPECT_EQ(board->labelCharCount()->text(),
                  std::to_string(foundation::utf16Length(c.kept)) + "/140");
    }
}

TEST_F(CommentBoardTest, APublishedCommentGoesOnTopAndAFailedOneKeepsItsText) {
    auto me = AccountManager::sharedAccountManager().myInfo();
    // The user is a VIP, which the published row must show through the avatar's badge.
    me->isVip = true;
    open(json::array({commentJson(1, "一")}));
    // Only the first publish fails; the handler registered later answers the retry.
    server.once("POST", "/channelComment", FixtureReply::json(errorReply(5, "失败")));
    beginWriting();
    ASSERT_TRUE(window.typeText("没发出去"));
    ASSERT_TRUE(window.tap(board->btnPublish()));
    // Publishing leaves full screen before the server answers.
    EXPECT_FALSE(board->isFullScreen());  // left at once
    // After the failure the typed text is held as the unsent comment and returns when writing
    // starts again.
    ASSERT_TRUE(until([&] { return board->userComment() == "没发出去"; }));
    beginWriting();
    EXPECT_EQ(board->textView()->text(), "没发出去");
    EXPECT_TRUE(board->btnPublish()->isEnabled());

    server.on("POST", "/channelComment",
              FixtureReply::json(okReply({{"cmtId", 61}, {"createTime", 1'700'000'100'000LL}})));
    host->log.clear();
    ASSERT_TRUE(window.tap(board->btnPublish()));
    // The owner's membership status is asked for before the board leaves full screen.
    EXPECT_EQ(host->log, (std::vector<std::string>{"status?", "exit"}));
    ASSERT_TRUE(until([&] { return board->commentList().size() == 2; }));
    const auto sent = server.requests("/channelComment").back();
    // The publish form carries the text, channel, uid and token, is signed with the test secret,
    // and has no membership status field.
    EXPECT_EQ(sent.form.at("content"), "没发出去");
    EXPECT_EQ(sent.form.at("channelId"), "11");
    EXPECT_EQ(sent.form.at("uid"), "42");
    EXPECT_EQ(sent.form.at("token"), feedtest::kMyToken);
    EXPECT_FALSE(sent.form.count("membershipStatus"));
    EXPECT_TRUE(zvtest::hasValidSignature(sent, zvtest::kTestSigningSecret));
    // The accepted comment is inserted at the top with the server's id and the user's own details.
    auto top = row(0);
    EXPECT_EQ(top->commentModel()->commentId, 61);
    EXPECT_EQ(top->labelContent()->text(), "没发出去");
    EXPECT_EQ(top->nickNameView()->labelNickName()->text(), "我");
    // The icon comes from the status the host returned, 1, not from the server.
    EXPECT_FALSE(top->nickNameView()->membershipIcon()->isHidden());  // the host's status 1
    EXPECT_TRUE(top->avatarView()->imageViewVip() &&
                !top->avatarView()->imageViewVip()->isHidden());
    EXPECT_EQ(board->userComment(), "");  // sent, so no longer unsent
}

TEST_F(CommentBoardTest, ACommentPublishedWhileMoreLoadStaysOnTop) {
    open(json::array({commentJson(1, "一"), commentJson(2, "二")}), true);
    auto accepted =
        FixtureReply::json(okReply({{"cmtId", 61}, {"createTime", 1'700'000'100'000LL}}));
    // The publish answer is held so that a page request can be sent while it is pending.
    accepted.stall = true;
    server.on("POST", "/channelComment", accepted);
    beginWriting();
    ASSERT_TRUE(window.typeText("新留言"));
    ASSERT_TRUE(window.tap(board->btnPublish()));
    // Waits until the publish reached the server, so it is in flight when the next page is asked
    // for.
    ASSERT_TRUE(until([&] { return !server.requests("/channelComment").empty(); }));

    // The next page's answer and the publish's land in either order: the
    // comment stays on top and the page's rows go below the rows shown.
    auto next = FixtureReply::json(listReply(json::array({commentJson(3, "三")}), "c2", false));
    next.stall = true;
    // Also held, and answered only once, so both stalled answers are released together below.
    server.once("POST", kList, next);
    board->loadDataForFooter();
    ASSERT_TRUE(until([&] { return server.requests(kList).size() == 2; }));
    server.releaseStalled();
    ASSERT_TRUE(until([&] {
        // Settled means no page load is running, the draft is cleared by the publish's success and
        // all four comments are present.
        return !board->pages().loading() && board->userComment().empty() &&
               board->commentList().size() == 4;
    }));
    std::vector<long long> ids;
    for (const auto& c : board->commentList()) ids.push_back(c->commentId.value_or(-1));
    EXPECT_EQ(ids, (std::vector<long long>{61, 1, 2, 3}));
    EXPECT_EQ(board->tableView()->numberOfRowsInSection(0), 4);
    // The table's row updates must have matched the list changes without an error.
    EXPECT_FALSE(board->tableView()->lastUpdateError());
}

// Pulls crossing the opening page, each other and repeated pages leave the
// server's current comments once, in order.
TEST_F(CommentBoardTest, AnswersThatCrossPullsLeaveEveryCommentOnce) {
    zvtest::PagedServerList comments;
    server.handle("POST", kList, [&comments](const zvtest::FixtureRequest& r) {
        // A request without a context field passes nullopt, which the paged list can tell apart
        // from an empty context.
        return comments.answer(
            r.form.count("context") ? std::optional(r.form.at("context")) : std::nullopt,
            [](const zvtest::PagedServerList::Page& p) {
                json list = json::array();
                for (long long id : p.ids) list.push_back(commentJson(id, std::to_string(id)));
                // A page with no next token sends an empty context back.
                return FixtureReply::json(listReply(list, p.next.value_or(""), p.hasMore));
            });
    });
    // Starts the control's refresh as a user pull would; the second lets the pull and its request
    // run.
    const auto pull = [&](const std::shared_ptr<ui::RefreshComponent>& control) {
        control->beginRefreshing();
        window.advance(1);
    };
    zvtest::PagedScreenDriver driver;
    driver.open = [&] {
        board = ZVChannelCommentViewController::initWithChannelId(kChannel);
        board->setDelegate(std::static_pointer_cast<ZVChannelCommentViewDelegate>(host));
        nav->enableSlideMenu(board);
        window.runUntilIdle();
    };
    // Nothing to close: opening the next board replaces this one as the menu.
    driver.close = [] {};  // the next board takes the menu's place
    driver.pullDown = [&] { pull(board->refreshHeader()); };
    driver.pullUp = [&] { pull(board->refreshFooter()); };
    driver.askNextPageAgain = [&] { board->loadDataForFooter(); };
    // Settled when no page is loading and neither control is still refreshing.
    driver.settled = [&] {
        return !board->pages().loading() && !board->refreshHeader()->isRefreshing() &&
               !board->refreshFooter()->isRefreshing();
    };
    driver.shown = [&] {
        std::vector<long long> ids;
        for (const auto& c : board->commentList()) ids.push_back(c->commentId.value_or(-1));
        return ids;
    };
    driver.rows = [&] { return board->tableView()->numberOfRowsInSection(0); };
    driver.updateError = [&] { return board->tableView()->lastUpdateError(); };
    zvtest::runEveryPagingOrder(comments, server, driver);
}

TEST_F(CommentBoardTest, DeleteCopyAndReportFromTheSheetAndTheSwipe) {
    makeChannelMine();
    open(json::array({commentJson(1, "一"), commentJson(2, "二"), commentJson(3, "三")}));
    // Deletes post to a path holding the comment's id; both answers succeed here.
    server.on("POST", "/channelComment/1/del", FixtureReply::json(okReply(json::object())));
    server.on("POST", "/channelComment/2/del", FixtureReply::json(okReply(json::object())));

    // Copy, then delete by the sheet.
    ASSERT_TRUE(tapRow(0));
    window.advance(0.5);
    // Prints the current comment if no sheet appeared.
    ASSERT_TRUE(sheet()) << board->currentCommentModel().get();
    // Every title in the board's grey, cancel included.
    ASSERT_TRUE(sheet()->box());
    // The owner's sheet has four buttons, cancel included.
    ASSERT_EQ(sheet()->box()->buttons().size(), 4u);
    for (const auto& b : sheet()->box()->buttons())
        EXPECT_EQ(b->titleLabel()->textColor(), colorWithHexColorString("535353", 1))
            << b->currentTitle().value_or("");
    shoot("comment_board_sheet.png");
    // Index 2 is copy on the owner's sheet, which puts the comment's text on the pasteboard.
    sheet()->pressButtonAtIndex(2);
    EXPECT_EQ(foundation::Pasteboard::general().string(), "一");
    window.advance(1);
    ASSERT_TRUE(tapRow(0));
    window.advance(0.5);
    ASSERT_TRUE(sheet());
    // Index 1 is delete; the row goes after the server's answer, and the request carries the
    // channel id.
    sheet()->pressButtonAtIndex(1);
    ASSERT_TRUE(until([&] { return board->commentList().size() == 2; }));
    EXPECT_EQ(server.requests("/channelComment/1/del").back().form.at("channelId"), "11");
    EXPECT_EQ(board->commentList()[0]->commentId, 2);

    // The swipe deletes the row's comment, looked up again when the answer
    // comes: a refresh meanwhile put another comment on top.
    FixtureReply stalled = FixtureReply::json(okReply(json::object()));
    // The second delete is held so that a refresh can replace the list before its answer arrives.
    stalled.stall = true;
    server.on("POST", "/channelComment/2/del", stalled);
    // Swipe delete on the top row, which after the first delete is comment 2.
    board->tableViewCommitEditingStyleForRowAtIndexPath(
        *board->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    ASSERT_TRUE(until([&] { return !server.requests("/channelComment/2/del").empty(); }));
    server.on("POST", kList,
              FixtureReply::json(listReply(
                  json::array({commentJson(9, "九"), commentJson(2, "二"), commentJson(3, "三")}),
                  "c", false)));
    board->loadDataForHeader();
    ASSERT_TRUE(until([&] { return board->commentList().size() == 3; }));
    server.releaseStalled();
    // Lets the released delete answer be handled before the list is checked.
    window.advance(1);
    // The refreshed list holds new records: the old one is gone from it, so
    // nothing else is removed.
    EXPECT_EQ(board->commentList().size(), 3u);
    EXPECT_EQ(board->commentList()[0]->commentId, 9);

    // Reporting, on another's board: the overlay goes whatever the answer.
    nav->closeMenuWithDuration(0, {});
    nav->disableSlideMenu();
    AccountManager::sharedAccountManager().myInfo()->defaultChannelId = std::nullopt;
    // One pass with a successful report and one with a failed one.
    for (const auto& reply : {okReply(json::object()), errorReply(5, "失败")}) {
        server.on("POST", "/api/report", FixtureReply::json(reply));
        open(json::array({commentJson(4, "四")}));
        ASSERT_TRUE(tapRow(0));
        window.advance(0.5);
        const auto before = server.requests("/api/report").size();
        // Index 1 is report on the visitor's sheet; the progress overlay appears before the
        // answer.
        sheet()->pressButtonAtIndex(1);
        EXPECT_TRUE(ui::ProgressHUD::HUDForView(board->view()));
        ASSERT_TRUE(until([&] { return server.requests("/api/report").size() > before; }));
        ASSERT_TRUE(until([&] {
            // Advances time inside the wait so the overlay has a chance to hide.
            window.advance(0.5);
            return !ui::ProgressHUD::HUDForView(board->view());
        }));
        const auto form = server.requests("/api/report").back().form;
        // The report form carries the fixed type, reason and content checked here, with the
        // comment's id as the related id.
        EXPECT_EQ(form.at("reportType"), "4");
        EXPECT_EQ(form.at("reason"), "0");
        EXPECT_EQ(form.at("relatiedId"), "4");
        EXPECT_EQ(form.at("content"), "留言板举报");
        // Neither answer raises an alert.
        EXPECT_FALSE(window.visibleAlert());
        nav->closeMenuWithDuration(0, {});
        nav->disableSlideMenu();
    }
}

TEST_F(CommentBoardTest, NoSheetWhileWritingAndAnAuthorTapLeavesFullScreenFirst) {
    open(json::array({commentJson(1, "一")}));
    beginWriting();
    ASSERT_TRUE(window.typeText("x"));
    // A comment tapped while writing opens no sheet.
    board->onClickComment(board->commentList()[0]);
    window.advance(0.5);
    EXPECT_FALSE(sheet());
    host->log.clear();
    // An avatar tap while writing leaves full screen before the host hears about the avatar.
    board->onClickAvatar(101);
    EXPECT_EQ(host->log, (std::vector<std::string>{"exit", "avatar 101"}));
}

// ---- Rows and the reply preview

class CommentRowTest : public chantest::ChannelScreenTest {};

// A board as a row sees it.
class RowHost : public ZVCommentCellDelegate {
  public:
    bool fullScreen = false;
    bool mine = false;
    bool isParentFullScreen() override { return fullScreen; }
    // Matches the 60 points of page the menu leaves showing; rows use it for their right margin.
    double screenOffset() override { return 60; }
    bool isMyCommentBoard() override { return mine; }
    void onReplyComment(const CommentPtr&) override {}
    void onClickAvatar(std::optional<long long>) override {}
    void onClickMembership() override {}
    void onClickComment(const CommentPtr&) override {}
};

TEST_F(CommentRowTest, HeightsAndTheLineOnTheBottomEdge) {
    const std::string lines =
        "一段比较长的留言，足够在窄的一行里折成两三行，用来看行高和底线是否对齐。";
    auto comment = [](const std::string& text) {
        return ZVChannelCommentModel::initWithDictionary(commentJson(1, text));
    };
    struct Case {
        const char* name;
        std::string text;
        double margin;
    };
    for (const auto& c : {Case{"no text", "", 60}, Case{"one line", "好", 60},
                          Case{"lines", lines, 60}, Case{"lines, full screen", lines, 0}}) {
        SCOPED_TRACE(c.name);
        auto model = comment(c.text);
        // With margin 60 the text is measured in 375 - 60 - 44 - 61 = 210 points and the row is
        // that height plus 52; in full screen it is 270 points, and a row without text is 72.
        const double h = ZVCommentCell::getHeight(*model, c.margin);
        const double D =
            c.text.empty() ? 20 : ZVCommentCell::measureContent(c.text, W - c.margin - 44 - 61);
        EXPECT_DOUBLE_EQ(h, c.text.empty() ? 72 : D + 52);
        auto host = std::make_shared<RowHost>();
        host->fullScreen = c.margin == 0;
        auto cell = ZVCommentCell::create("CommentCell");
        cell->setDelegate(host);
        cell->setCommentModel(model);
        // The divider lies on the row's bottom edge, half a point tall, across the visible width.
        EXPECT_EQ(cell->lineView()->frame(), (gfx::Rect{0, h - 0.5, W - c.margin, 0.5}));
        // The time label ends 10 points from the right of the visible width.
        EXPECT_DOUBLE_EQ(cell->labelTime()->frame().maxX(), W - c.margin - 10);
        EXPECT_EQ(cell->labelContent()->isHidden(), c.text.empty());
        EXPECT_TRUE(cell->btnReply()->isHidden());  // not the owner's board

        // The preview measures text in 375 - 115 = 260 points and adds 60; without text it is 80.
        const double p = ZVCommentView::getHeight(*model);
        EXPECT_DOUBLE_EQ(p,
                         c.text.empty() ? 80 : ZVCommentCell::measureContent(c.text, W - 115) + 60);
    }
    // A reused row shows its text again.
    auto cell = ZVCommentCell::create("CommentCell");
    // A cell given an empty comment hides its text label; after reuse a comment with text must
    // show it again.
    cell->setCommentModel(comment(""));
    EXPECT_TRUE(cell->labelContent()->isHidden());
    cell->prepareForReuse();
    cell->setCommentModel(comment("回来了"));
    EXPECT_FALSE(cell->labelContent()->isHidden());
    EXPECT_EQ(cell->labelContent()->text(), "回来了");
}

TEST_F(CommentRowTest, ThePreviewShowsTheCommentAndIgnoresTaps) {
    auto model = ZVChannelCommentModel::initWithDictionary(
        commentJson(1, "这条留言正在被回复，预览在输入框的上方。", {{"vip", 1}}));
    const double h = ZVCommentView::getHeight(*model);
    const gfx::Rect frame{0, 667 - 64 - h - 60, W, h};
    // A control under the preview, as a row of the list lies under it.
    auto beneath = std::make_shared<ui::Button>(frame);
    int taps = 0;
    beneath->addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvents::TouchUpInside);
    root->view()->addSubview(beneath);
    auto preview = std::make_shared<ZVCommentView>(frame);
    preview->setCommentModel(model);
    root->view()->addSubview(preview);
    window.runUntilIdle();
    // The preview's content sits 7 points inside its frame on every side.
    EXPECT_EQ(preview->contentView()->frame(), (gfx::Rect{7, 7, W - 14, h - 14}));
    EXPECT_EQ(preview->nickNameView()->frame().origin, (gfx::Point{54, 8}));
    EXPECT_DOUBLE_EQ(preview->labelContent()->frame().y(),
                     preview->nickNameView()->frame().maxY() + 10);
    // Each tap must be accepted by the window while the count stays zero, which shows that the
    // preview, its avatar and its text all absorb taps.
    for (const auto& target : {std::static_pointer_cast<ui::View>(preview),
                               std::static_pointer_cast<ui::View>(preview->avatarView()),
                               std::static_pointer_cast<ui::View>(preview->labelContent())})
        EXPECT_TRUE(window.tapAt(target->convertPointToView(target->bounds().center(), nullptr)));
    EXPECT_EQ(taps, 0) << "a tap on the preview reached what lies beneath";
    shoot("comment_preview.png");
}

}  // namespace zv_channel_comment_view_controller_test
