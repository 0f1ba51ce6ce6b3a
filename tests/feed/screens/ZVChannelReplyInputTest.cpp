#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVCommentView.h"
#include "feed/screens/ZVPostCellFrame.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/DesktopWindow.h"
#include "tests/support/MediaFixtures.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

namespace fs = std::filesystem;
using chantest::kChannel;
using chantest::pageReply;
using chantest::postJson;
using json = nlohmann::json;
using zvtest::FixtureReply;

class ChannelReplyInputTest : public chantest::ChannelScreenTest {
  protected:
    std::shared_ptr<ZVChannelViewController> page;
    std::shared_ptr<ZVChannelCommentModel> comment = ZVChannelCommentModel::initWithDictionary(
        {{"id", 3}, {"content", "什么时候更新？"}, {"uid", 21}, {"nickName", "小白"}});

    ChannelReplyInputTest() {
        makeChannelMine();
        acceptPosts();
        const auto tone = zvtest::makeToneWav(home.path() / "voice.wav", 90, 16000, 1);
        setenv("ZORVEL_AUDIO_INPUT", tone.c_str(), 1);
    }
    ~ChannelReplyInputTest() override {
        unsetenv("ZORVEL_AUDIO_INPUT");
        unsetenv("ZORVEL_RECORD_PERMISSION");
        av::AudioSession::shared().reset();
    }

    void open(std::optional<long long> atPost = std::nullopt) {
        server.on(
            "POST", "/post/listV2",
            FixtureReply::json(pageReply(json::array(
                {postJson(1, 5, {{"content", "一"}}), postJson(2, 5, {{"content", "二"}})}))));
        page = ZVChannelViewController::initWithChannelId(kChannel);
        if (atPost) page->setPlaceholderPostId(atPost);
        push(page);
        ASSERT_TRUE(until([&] { return page->postList().size() == 2; }));
    }
    // The owner answers from the open board; the keyboard comes up.
    void answer() {
        page->onClickComment();
        window.advance(0.3);
        page->onReplyComment(comment);
        window.advance(1);
    }
    void toVoice() {
        page->onInputSwitchVoiceAndText();
        window.advance(1);
    }
    // Holds the talk button for the seconds, then lets go.
    void hold(double seconds) {
        page->btnRecordVoice()->sendActionsForControlEvents(ui::ControlEvents::TouchDown);
        window.advance(seconds);
        page->btnRecordVoice()->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
        window.runUntilIdle();
    }
    // The page open, the owner answering by voice with a recording of the
    // seconds ready to send; its file.
    std::string recordedAnswer(double seconds) {
        open();
        answer();
        toVoice();
        hold(seconds);
        return page->voiceRecordFilePath();
    }
    bool panelShown() const {
        const auto& layer = page->voiceRecordProgressBackground();
        return layer && !layer->isHidden() && layer->superview();
    }
    std::vector<zvtest::FixtureRequest> publishes() { return server.requests("/post"); }
    double keyboardTop() const {
        return page->view()
            ->convertRectFromView(ui::Application::shared().keyboardFrame(), nullptr)
            .y();
    }
};

TEST_F(ChannelReplyInputTest, TheCommentShowsAboveTheBarOverTheKeyboard) {
    open();
    answer();
    EXPECT_EQ(nav->view()->frame().x(), 0);  // the board closed
    ASSERT_TRUE(page->commentView());
    EXPECT_EQ(page->commentView()->commentModel(), comment);
    EXPECT_FALSE(page->viewInputSpace()->isHidden());
    EXPECT_EQ(window.firstResponder(), page->messageInputView()->textView());
    EXPECT_DOUBLE_EQ(page->viewInputSpace()->frame().maxY(), keyboardTop());
    EXPECT_DOUBLE_EQ(page->commentView()->frame().maxY(), page->viewInputSpace()->frame().y());
    EXPECT_TRUE(page->btnRecordVoice()->isHidden());
    // No menu drag and no back-swipe while answering.
    EXPECT_FALSE(nav->enableSwipeGesture());
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
    shoot("reply_input.png");

    // The keyboard goes: bar and comment rest at the bottom together.
    page->messageInputView()->textView()->resignFirstResponder();
    window.advance(1);
    EXPECT_DOUBLE_EQ(page->viewInputSpace()->frame().maxY(), page->view()->bounds().height());
    EXPECT_DOUBLE_EQ(page->commentView()->frame().maxY(), page->viewInputSpace()->frame().y());

    // A tap on the list closes the input; the menu can be dragged again.
    ASSERT_TRUE(window.tap(page->tableView()));
    EXPECT_TRUE(page->viewInputSpace()->isHidden());
    EXPECT_FALSE(page->commentView());
    EXPECT_TRUE(nav->enableSwipeGesture());
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
    EXPECT_EQ(page->replyCommentModel(), comment);

    // The board button closes an open input before it opens the board.
    answer();
    ASSERT_FALSE(page->viewInputSpace()->isHidden());
    page->onClickComment();
    EXPECT_TRUE(page->viewInputSpace()->isHidden());
    EXPECT_FALSE(page->commentView());
}

// The desktop window types with the computer's keyboard and draws none: the
// reply field takes the focus and the bar stays on the window's bottom.
TEST_F(ChannelReplyInputTest, InTheWindowTheFocusedReplyBarStaysAtTheBottom) {
    open();
    page->onClickComment();
    window.advance(0.3);
    std::optional<double> focusedAt;
    double barBottom = 0;
    gfx::Rect keyboard;
    const auto status =
        zvtest::showInWindowFrameByFrame(time.clock(), {}, [&](const host::PresentedFrame& f) {
            if (!focusedAt) {
                page->onReplyComment(comment);
                focusedAt = f.time;
                return true;
            }
            // Past the keyboard's slide.
            if (f.time < *focusedAt + 1) return true;
            barBottom = page->viewInputSpace()->frame().maxY();
            keyboard = ui::Application::shared().keyboardFrame();
            return false;
        });
    ASSERT_EQ(status, std::optional<int>(0));
    EXPECT_EQ(window.firstResponder(), page->messageInputView()->textView());
    EXPECT_FALSE(page->viewInputSpace()->isHidden());
    EXPECT_DOUBLE_EQ(barBottom, page->view()->bounds().height());
    EXPECT_EQ(keyboard, (gfx::Rect{0, 667, 375, 0}));
    // Outside the window the phone's keyboard comes back.
    EXPECT_EQ(ui::Application::shared().keyboardHeight(), ui::Application::kKeyboardHeight);
}

TEST_F(ChannelReplyInputTest, ATextReplyShowsAtOnceAndIsPublished) {
    open();
    answer();
    // An empty text sends nothing and keeps the bar.
    ASSERT_TRUE(window.pressReturn());
    window.advance(1);
    EXPECT_TRUE(publishes().empty());
    EXPECT_FALSE(page->viewInputSpace()->isHidden());

    page->messageInputView()->textView()->becomeFirstResponder();
    ASSERT_TRUE(window.typeText("谢谢，周末更新"));
    ASSERT_TRUE(window.pressReturn());
    window.runUntilIdle();
    ASSERT_EQ(page->postList().size(), 3u);
    const auto reply = page->postList().back();
    EXPECT_EQ(reply->type, ZVPostModel::Reply);
    EXPECT_EQ(reply->content, "谢谢，周末更新");
    ASSERT_TRUE(until([&] { return !publishes().empty(); }));
    const auto form = publishes().back().form;
    EXPECT_EQ(form.at("type"), "4");
    EXPECT_EQ(form.at("referenceCmtId"), "3");
    EXPECT_EQ(form.at("content"), "谢谢，周末更新");
    EXPECT_TRUE(page->viewInputSpace()->isHidden());
}

// Such a page does not show added posts: it reloads its newest page, which
// replaces the list.
TEST_F(ChannelReplyInputTest, APageOpenedAtAPostReloadsItsFirstPageAfterATextReply) {
    open(2);
    server.clearRequests();
    answer();
    ASSERT_TRUE(window.typeText("好的"));
    ASSERT_TRUE(window.pressReturn());
    ASSERT_TRUE(until([&] {
        for (const auto& r : server.requests("/post/listV2"))
            if (r.form.at("mode") == "0") return true;
        return false;
    }));
    window.advance(1);
    // The reloaded page replaces the list once its answer is applied. The reply
    // itself may still be publishing when the page is read, and then shows after
    // the page as a local post (9001 once its answer came).
    auto ids = [&] {
        std::vector<long long> out;
        for (const auto& p : page->postList())
            if (p->postId.value_or(-1) != -1 && p->postId != 9001) out.push_back(*p->postId);
        return out;
    };
    until([&] { return ids() == std::vector<long long>{1, 2}; });
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2}));
    EXPECT_LE(page->postList().size(), 3u);
}

// A page opened at a post pages both ways while the reload that follows a
// reply is out. A page asked from the list before the reload is not added to
// the reloaded newest posts at either edge, and a page asked twice shows once.
TEST_F(ChannelReplyInputTest, PagesAskedBeforeAReplysReloadAreNotAddedToIt) {
    // Posts 1 to 8: the newest page is 5 to 8; the page around a post is it
    // and the next; older and newer pages are the two posts beyond, held
    // until released.
    server.handle("POST", "/post/listV2", [](const zvtest::FixtureRequest& r) {
        const std::string mode = r.form.at("mode");
        const auto postId = r.form.find("postId");
        const long long at = postId == r.form.end() ? 0 : std::stoll(postId->second);
        std::vector<long long> ids = {5, 6, 7, 8};
        if (mode == "1") ids = {at - 2, at - 1};
        if (mode == "2") ids = {at + 1, at + 2};
        if (mode == "3") ids = {at, at + 1};
        json posts = json::array();
        for (long long id : ids)
            if (id >= 1 && id <= 8) posts.push_back(postJson(id, 5));
        auto reply = FixtureReply::json(pageReply(posts));
        reply.stall = mode == "1" || mode == "2";
        return reply;
    });
    // The posts the server listed, without the reply's own local post.
    const auto ids = [&] {
        std::vector<long long> out;
        for (const auto& p : page->postList())
            if (p->postId && p->postId != 9001) out.push_back(*p->postId);
        return out;
    };
    const struct {
        const char* order;
        long long atPost;
        bool older, newer, twice, reply;
        std::vector<long long> expected;
    } cases[] = {
        {"a newer page slow, the reload answered first", 5, false, true, false, true, {5, 6, 7, 8}},
        {"an older page slow, the reload answered first",
         3,
         true,
         false,
         false,
         true,
         {5, 6, 7, 8}},
        {"the same older page asked twice", 5, true, false, true, false, {3, 4, 5, 6}},
        {"older and newer pages together", 5, true, true, false, false, {3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        page = ZVChannelViewController::initWithChannelId(kChannel);
        page->setPlaceholderPostId(c.atPost);
        push(page);
        ASSERT_TRUE(until([&] { return page->postList().size() == 2; }));
        const auto asked = server.requests("/post/listV2").size();
        const std::size_t pulls = (c.older ? (c.twice ? 2 : 1) : 0) + (c.newer ? 1 : 0);
        if (c.older) page->refreshHeader()->beginRefreshing();
        if (c.newer) page->refreshFooter()->beginRefreshing();
        window.advance(1);
        if (c.twice) page->loadPostDataForHeaderRefresh();
        ASSERT_TRUE(until([&] { return server.requests("/post/listV2").size() == asked + pulls; }));
        if (c.reply) {
            answer();
            ASSERT_TRUE(window.typeText("好的"));
            ASSERT_TRUE(window.pressReturn());
            ASSERT_TRUE(until([&] { return ids() == std::vector<long long>{5, 6, 7, 8}; }));
        }
        server.releaseStalled();
        ASSERT_TRUE(until([&] {
            return !page->pages().loading() && !page->refreshHeader()->isRefreshing() &&
                   !page->refreshFooter()->isRefreshing();
        }));
        window.runUntilIdle();
        EXPECT_EQ(ids(), c.expected);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0),
                  static_cast<long>(page->postList().size()));
        EXPECT_FALSE(page->tableView()->lastUpdateError());
        nav->popViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ChannelReplyInputTest, ARefusedMicrophoneRecordsNothing) {
    open();
    answer();
    toVoice();
    setenv("ZORVEL_RECORD_PERMISSION", "denied", 1);
    av::AudioSession::shared().setRecordPermissionAnswer(false);
    av::AudioSession::shared().requestRecordPermission([](bool) {});
    window.runUntilIdle();
    hold(2);
    auto alert = window.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "应用需要访问您的麦克风。\n请启用麦克风-设置/隐私/麦克风");
    EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{"好"});
    EXPECT_FALSE(page->voiceRecorder());
    EXPECT_FALSE(panelShown());
}

TEST_F(ChannelReplyInputTest, HoldToTalkRecordsReviewsAndSends) {
    open();
    answer();
    toVoice();
    EXPECT_TRUE(page->messageInputView()->isHidden());
    EXPECT_FALSE(page->btnRecordVoice()->isHidden());
    EXPECT_NE(window.firstResponder(), page->messageInputView()->textView());

    // A second or less: nothing kept, the panel goes without a word.
    hold(1.0);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(page->btnRecordVoice()->currentTitle(), "按住 说话");

    // While held: "录制中" and the running time.
    auto& button = *page->btnRecordVoice();
    button.sendActionsForControlEvents(ui::ControlEvents::TouchDown);
    window.advance(1.2);
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(page->isVoiceRecording());
    EXPECT_EQ(button.currentTitle(), "松开 结束");
    EXPECT_EQ(page->labelVoiceRecordTime()->text(), "00:01");
    EXPECT_EQ(page->labelPublishVoice()->text(), "录制中");
    EXPECT_FALSE(page->btnPublishVoice()->isEnabled());
    EXPECT_FALSE(page->btnVoiceRecordPlay()->isEnabled());
    EXPECT_TRUE(page->btnVoiceRecordCancel()->isHidden());
    EXPECT_TRUE(page->imageViewVoiceRecordWave()->isAnimating());
    // The clock shows whole seconds at its ticks, every 0.3 s: 65.1 is the
    // first tick past 65 s.
    window.advance(65.1 - 1.2);
    EXPECT_EQ(page->labelVoiceRecordTime()->text(), "01:05");
    shoot("reply_recording.png");
    window.advance(0.4);
    button.sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    window.runUntilIdle();
    const std::string first = page->voiceRecordFilePath();

    // Recorded: play, cancel and "发送".
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(page->labelPublishVoice()->text(), "发送");
    EXPECT_TRUE(page->btnPublishVoice()->isEnabled());
    EXPECT_TRUE(page->btnVoiceRecordPlay()->isEnabled());
    EXPECT_FALSE(page->btnVoiceRecordCancel()->isHidden());
    EXPECT_FALSE(page->imageViewVoiceRecordWave()->isAnimating());
    shoot("reply_recorded.png");

    // Playback toggles; after a pause it starts again from the beginning.
    const auto play = page->btnVoiceRecordPlay();
    ASSERT_TRUE(window.tap(play));
    EXPECT_EQ(play->currentImage(), gfx::Image::named("voicereply_stop"));
    window.advance(2);
    const auto player = page->voicePlayer();
    ASSERT_TRUE(player);
    EXPECT_GT(player->currentTime(), 1);
    ASSERT_TRUE(window.tap(play));
    EXPECT_EQ(play->currentImage(), gfx::Image::named("voicereply_play"));
    ASSERT_TRUE(window.tap(play));
    ASSERT_NE(page->voicePlayer(), player);
    EXPECT_LT(page->voicePlayer()->currentTime(), 0.5);

    // Cancel deletes the file; the next hold records into the same path.
    ASSERT_TRUE(window.tap(page->btnVoiceRecordCancel()));
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(fs::exists(first));
    hold(2.5);
    EXPECT_EQ(page->voiceRecordFilePath(), first);
    ASSERT_TRUE(fs::exists(first));

    // Send: the file goes to the bucket and the reply is published with the
    // whole milliseconds.
    ASSERT_TRUE(window.tap(page->btnPublishVoice()));
    EXPECT_TRUE(page->viewInputSpace()->isHidden());
    EXPECT_FALSE(page->voiceRecorder());
    ASSERT_TRUE(until([&] { return !publishes().empty(); }));
    const auto form = publishes().back().form;
    EXPECT_EQ(form.at("type"), "4");
    EXPECT_EQ(form.at("resourceType"), "2");
    EXPECT_EQ(form.at("referenceCmtId"), "3");
    EXPECT_EQ(form.at("resourceDuration"), "2500");
    const std::string url = form.at("resourceUrl");
    const auto object = videoBucket.object(fs::path(url).filename().string());
    ASSERT_TRUE(object);
    const auto uploaded = home.path() / "uploaded.m4a";
    std::ofstream(uploaded, std::ios::binary) << object->data;
    auto asset = av::Asset::open(uploaded.string());
    ASSERT_TRUE(asset);
    EXPECT_NE(asset->formatName().find("mp4"), std::string::npos);
    const auto* track = asset->firstTrack(av::MediaType::Audio);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->codecName, "aac");
    EXPECT_EQ(track->sampleRate, 16000);
    EXPECT_EQ(track->channelCount, 2);
    EXPECT_NEAR(asset->duration().seconds(), 2.5, 0.1);

    // The next recording gets a new file.
    answer();
    toVoice();
    hold(1.5);
    EXPECT_NE(page->voiceRecordFilePath(), first);
}

TEST_F(ChannelReplyInputTest, SwitchingToTextDiscardsAReadyRecording) {
    const std::string path = recordedAnswer(2);
    ASSERT_TRUE(fs::exists(path));
    toVoice();  // back to text
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(window.firstResponder(), page->messageInputView()->textView());
    EXPECT_FALSE(page->messageInputView()->isHidden());
    EXPECT_TRUE(page->btnRecordVoice()->isHidden());
}

TEST_F(ChannelReplyInputTest, LeavingThePageStopsARunningRecorder) {
    open();
    answer();
    toVoice();
    page->btnRecordVoice()->sendActionsForControlEvents(ui::ControlEvents::TouchDown);
    window.advance(2);
    auto recorder = page->voiceRecorder();
    ASSERT_TRUE(recorder && recorder->isRecording());
    nav->popViewController(false);
    window.runUntilIdle();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(page->voiceRecorder());
    EXPECT_FALSE(page->isVoiceRecording());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(page->btnRecordVoice()->currentTitle(), "按住 说话");
}

// A voice reply whose upload failed keeps its file for the retry, whatever
// the owner does with the reply input meanwhile.
TEST_F(ChannelReplyInputTest, AFailedVoiceReplyCanBeSentAgainAfterTheInputMovesOn) {
    const std::string path = recordedAnswer(2);
    ASSERT_TRUE(fs::exists(path));
    setSetting("storage_access_key_secret", "not-the-bucket's");  // the bucket refuses
    ASSERT_TRUE(window.tap(page->btnPublishVoice()));
    std::shared_ptr<ZVPostModel> reply;
    ASSERT_TRUE(until([&] {
        for (const auto& p : page->postList())
            if (p->type == ZVPostModel::Reply && p->localStatus == ZVPostModel::Failed) reply = p;
        return reply != nullptr;
    }));
    EXPECT_TRUE(publishes().empty());

    // Answering again and going back to text discards only a new recording.
    answer();
    toVoice();
    toVoice();
    EXPECT_TRUE(fs::exists(path));

    setSetting("storage_access_key_secret", zvtest::kTestStorageKeySecret);
    // A tap on the list, above the answered comment, closes the input.
    ASSERT_TRUE(window.tapAt(page->tableView()->convertPointToView({100, 40}, nullptr)));
    ASSERT_TRUE(page->viewInputSpace()->isHidden());
    std::shared_ptr<ZVPostCellFrame> cell;
    for (long row = 0; row < page->tableView()->numberOfRowsInSection(0) && !cell; ++row) {
        page->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle,
                                                  false);
        window.runUntilIdle();
        auto c = std::dynamic_pointer_cast<ZVPostCellFrame>(
            page->tableView()->cellForRowAtIndexPath({0, row}));
        if (c && c->postModel() == reply) cell = c;
    }
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->retryTapAttached());
    ASSERT_TRUE(window.tap(cell->viewProgressBackground()));  // the retry
    ASSERT_TRUE(until([&] { return !publishes().empty(); }));
    const auto form = publishes().back().form;
    EXPECT_EQ(form.at("resourceType"), "2");
    const auto object = videoBucket.object(fs::path(form.at("resourceUrl")).filename().string());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->data.size(), fs::file_size(path));
}

// The answered comment above the bar is only a preview: a tap on it reaches
// neither the list beneath (which would close the input) nor anything else.
TEST_F(ChannelReplyInputTest, ATapOnTheAnsweredCommentDoesNothing) {
    open();
    answer();
    auto preview = page->commentView();
    ASSERT_TRUE(preview);
    const auto stack = nav->viewControllers().size();
    for (const auto& target : {std::static_pointer_cast<ui::View>(preview),
                               std::static_pointer_cast<ui::View>(preview->avatarView()),
                               std::static_pointer_cast<ui::View>(preview->labelContent())}) {
        const gfx::Point p = target->convertPointToView(target->bounds().center(), nullptr);
        ASSERT_TRUE(window.tapAt(p));
        window.advance(1);
        EXPECT_FALSE(page->viewInputSpace()->isHidden());
        EXPECT_EQ(page->commentView(), preview);
        EXPECT_EQ(nav->viewControllers().size(), stack);
        EXPECT_FALSE(page->presentedViewController());
    }
}

}  // namespace
