// The messages screen and the notification list rendered for a person to
// look at (ZORVEL_SCREENSHOT_DIR keeps them).
#include <gtest/gtest.h>

#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "platform/ui/Button.h"
#include "tests/messaging/screens/ChatScreensTestSupport.h"

namespace {

using chattest::json;
using chattest::MessagePtr;

class ChatScreensScreenshotTest : public chattest::ChatScreensTest {
  protected:
    // Creates a message of type M behind a ZVMessage pointer and lets `fill` set base fields, so
    // the lambdas can be written against ZVMessage alone.
    template <class M>
    MessagePtr make(std::function<void(ZVMessage&)> fill) {
        std::shared_ptr<ZVMessage> m = std::make_shared<M>();
        fill(m.operator*());
        return m;
    }
};

TEST_F(ChatScreensScreenshotTest, ConversationAndStrangerLists) {
    showChat();
    // An empty list shows the screen's empty state.
    announce({});
    shoot("chat_empty.png");

    // Pins the event entry to the top before the list is announced.
    ZVConfig::sharedConfig().setIsEventEntrySetTop(true);
    // Here the scaling comes before the cast, so `now` keeps the sub-second part.
    const long long now = static_cast<long long>(time.now() * 1000);
    auto unreadCall = make<ZVNormalMessage>([](auto& m) { m.resourceType = 2; });
    auto gift = std::make_shared<ZVReceiveGiftMessage>(ZVMessageModel{});
    auto text = make<ZVNormalMessage>([](auto& m) { m.content = "周末一起去看展吗？"; });
    auto picture = make<ZVNormalMessage>([](auto& m) { m.resourceType = 1; });
    // The last-update times are one minute (60,000 ms), one hour (3,600,000) and one day
    // (86,400,000) before now, plus one fixed older time; the unread counts include 0 and 150 as
    // well as small ones.
    announce({eventEntry(true), conversation(1, 10000, text, 3, now - 60'000),
              conversation(2, 21, unreadCall, 150, now - 3'600'000),
              conversation(3, 22, gift, 0, now - 86'400'000),
              conversation(4, 23, picture, 1, 1'500'000'000'000)});
    // Sends the notification count the way the core does, on the delegate bus, so the screen shows
    // a count of 5.
    zvbus::broadcast<ZVMessageManagerDelegate>([](auto& o) { o.onNotifyShowCount(5); });
    pump(1);
    // Row 2 is swiped left and given 0.3 s to animate, so the shot shows it in its swiped state.
    auto swiped = cellAt<ZVChatContainerTableViewCell>(*chat->messageTableView(), 2);
    ASSERT_TRUE(swiped);
    ASSERT_TRUE(window->swipe(swiped, ui::SwipeGestureRecognizer::Left));
    window->advance(0.3);
    shoot("chat_conversations.png");

    // The durations are 65,000, 12,000 and 999 ms, and only the first call has been read.
    announceStrangers({strangerCall("a", true, 65'000), strangerCall("b", false, 12'000),
                       strangerCall("c", false, 999)});
    // The stranger tab is reached by tapping its title button, and the tap must hit it for the
    // assertion to pass.
    ASSERT_TRUE(window->tap(chat->titleButtonStranger()));
    pump(1);
    shoot("chat_strangers.png");
}

// Shoots the notification list first empty, then full with one notice per type. The follow-status
// and picture requests are waited for so that the shot comes after they are answered.
TEST_F(ChatScreensScreenshotTest, NotificationList) {
    server.on("POST", "/notify/list",
              zvtest::FixtureReply::json(msgtest::okReply({{"notifys", json::array()}})));
    auto empty = std::make_shared<ZVSystemNotifyViewController>();
    show(empty);
    pump(1);
    shoot("notify_empty.png");

    server.on("POST", "/user/42/followStatus",
              zvtest::FixtureReply::json(msgtest::okReply(json::array({0}))));
    // Each notice is one hour old and from user 9. update() replaces keys of the same name with
    // those in `extra`, as the first notice does with fromUid 0 for the system sender.
    auto notice = [&](long long type, long long resourceType, long long mStatus,
                      const std::string& content, json extra = json::object()) {
        json n = {{"type", type},
                  {"resourceType", resourceType},
                  {"content", content},
                  {"timestamp", static_cast<long long>(time.now() * 1000) - 3'600'000},
                  {"fromUid", 9},
                  {"fromNickName", "小明"},
                  {"fromAvatarUrl", server.url("/avatar/9.png")},
                  {"mStatus", mStatus},
                  {"relatedId", 5}};
        n.update(extra);
        return n;
    };
    const json list = json::array(
        {notice(2, 0, 0, "欢迎来到这里，看看大家在聊什么", {{"fromUid", 0}}),
         notice(3, 0, 1, "关注了你"),
         notice(1, 0, 2, "评论了你的帖子：拍得真好", {{"extContent", "今天的晚霞真美"}}),
         notice(4, 1, 0, "赞了你的照片", {{"resourceUrl", imageUrl("p.png")}}),
         notice(6, 2, 0, "打赏了你的电话"),
         notice(11, 3, 0, "赞了你的视频", {{"resourceUrl", imageUrl("v.png")}}),
         notice(5, 0, 0, "回复了你的评论"), notice(8, 0, 0, "")});
    server.on("POST", "/notify/list",
              zvtest::FixtureReply::json(msgtest::okReply({{"notifys", list}})));
    auto full = std::make_shared<ZVSystemNotifyViewController>();
    show(full);
    // The fixture answers arrive asynchronously; without these waits the shot could be taken
    // before the avatars and thumbnails are in.
    ASSERT_TRUE(waitForRequest("/user/42/followStatus"));
    ASSERT_TRUE(waitForRequest("/img/v.png"));
    pump(1);
    shoot("notify_list.png");
}

}  // namespace
