/*
 * Checks NotificationCenter, which delivers each post at once, in the posting thread, to observers
 * chosen by name and optionally by sender. Observers are either closures that live as long as
 * their returned Token, or member functions of an object the center holds only weakly.
 * removeObserver ends registrations by owner, by owner and name, or by token. The tests also cover
 * sender filters whose sender has died, handlers that change registrations during delivery,
 * UserInfo conversions between numbers, texts and objects, and posts from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

using foundation::Notification;
using foundation::NotificationCenter;
using foundation::NotificationObject;
using foundation::UserInfo;

namespace {

// Records each name it hears, so tests can see which registrations of a weakly held observer still
// fire.
struct Listener {
    std::vector<std::string> heard;
    void onNote(const Notification& n) { heard.push_back(n.name); }
};

// An empty type used only as a sender identity; id is never read.
struct Sender {
    int id = 0;
};

}  // namespace

TEST(NotificationCenterTest, DeliversByNameSynchronouslyWithObjectAndUserInfo) {
    NotificationCenter center;
    auto draft = std::make_shared<std::string>("draft-1");
    std::vector<std::string> seen;
    // The {} filter accepts any sender, and the handler checks that the object carries the same
    // shared_ptr that was posted.
    auto token = center.addObserver("ShowChannelBadge", {}, [&](const Notification& n) {
        seen.push_back(n.name + ":" + n.userInfo.stringValue("count"));
        EXPECT_EQ(n.object.as<std::string>(), draft);
    });
    // The count is stored as a number, and stringValue renders it as "3".
    center.post("ShowChannelBadge", draft, UserInfo{{"count", 3}});
    center.post("OtherName", draft);
    EXPECT_EQ(seen, std::vector<std::string>{"ShowChannelBadge:3"});

    // An empty name hears every name.
    std::vector<std::string> all;
    auto any = center.addObserver("", {}, [&](const Notification& n) { all.push_back(n.name); });
    center.post("A");
    center.post("B");
    EXPECT_EQ(all, (std::vector<std::string>{"A", "B"}));
}

TEST(NotificationCenterTest, ObserverOfOneSenderIgnoresOthers) {
    NotificationCenter center;
    auto watcher = std::make_shared<Sender>();
    auto other = std::make_shared<Sender>();
    Sender plain;
    int fromWatcher = 0, fromPlain = 0, fromAny = 0;
    // With filters on watcher, on &plain and on none, the four posts go as follows: watcher
    // reaches t1 and t3, other reaches only t3, &plain reaches t2 and t3, and no sender reaches
    // only t3. That gives 1, 1 and 4.
    auto t1 = center.addObserver("Changed", watcher, [&](const Notification&) { ++fromWatcher; });
    auto t2 = center.addObserver("Changed", &plain, [&](const Notification&) { ++fromPlain; });
    auto t3 = center.addObserver("Changed", {}, [&](const Notification&) { ++fromAny; });
    center.post("Changed", watcher);
    center.post("Changed", other);
    center.post("Changed", &plain);
    center.post("Changed");
    EXPECT_EQ(fromWatcher, 1);
    EXPECT_EQ(fromPlain, 1);
    EXPECT_EQ(fromAny, 4);
}

TEST(NotificationCenterTest, PlainValuesTravelAsTheObject) {
    NotificationCenter center;
    std::string rewardId;
    auto token =
        center.addObserver("OpenCameraForRewardViewController", {}, [&](const Notification& n) {
            // valueAs reads the plain value carried by NotificationObject::value, and such an
            // object has no identity, so identity() is null.
            if (auto id = n.object.valueAs<std::string>()) rewardId = *id;
            EXPECT_EQ(n.object.identity(), nullptr);
        });
    center.post("OpenCameraForRewardViewController", NotificationObject::value(std::string("R7")));
    EXPECT_EQ(rewardId, "R7");
}

// The filter keeps only a weak reference, so once the sender is gone a post from an object at the
// same address must not match; the match cannot rest on the address alone.
TEST(NotificationCenterTest, FilterOnADeadSenderMatchesNothingLater) {
    NotificationCenter center;
    auto sender = std::make_shared<Sender>();
    const void* address = sender.get();
    int heard = 0;
    auto token = center.addObserver("Changed", sender, [&](const Notification&) { ++heard; });
    EXPECT_EQ(sender.use_count(), 1);  // the filter does not keep the sender
    sender.reset();
    // Something new at the same address is not the sender that was observed.
    center.post("Changed", static_cast<const Sender*>(address));
    EXPECT_EQ(heard, 0);
}

TEST(NotificationCenterTest, ObserversAreWeak) {
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    // The member-function form holds the listener weakly, so use_count stays at 1.
    center.addObserver(listener, "Note", &Listener::onNote);
    EXPECT_EQ(listener.use_count(), 1);
    center.post("Note");
    EXPECT_EQ(listener->heard.size(), 1u);

    std::weak_ptr<Listener> gone = listener;
    listener.reset();
    EXPECT_TRUE(gone.expired());
    // After the listener dies, posting must skip it without crashing, and observerCount no longer
    // counts it.
    EXPECT_NO_FATAL_FAILURE(center.post("Note"));
    EXPECT_EQ(center.observerCount(), 0u);

    int count = 0;
    {
        // The closure lives only as long as its Token, so leaving the block ends the registration.
        auto token = center.addObserver("Note", {}, [&](const Notification&) { ++count; });
        center.post("Note");
    }
    center.post("Note");  // the token was dropped
    EXPECT_EQ(count, 1);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenterTest, RemoveObserverEndsEveryRegistrationOfTheOwner) {
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    auto other = std::make_shared<Listener>();
    center.addObserver(listener, "A", &Listener::onNote);
    center.addObserver(listener, "B", &Listener::onNote);
    center.addObserver(other, "A", &Listener::onNote);

    // Removing by owner and name stops only "B"; the owner's "A" registration survives until the
    // call without a name.
    center.removeObserver(listener.get(), "B");
    center.post("B");
    EXPECT_TRUE(listener->heard.empty());

    // Without a name, every registration of this owner ends, while other's registration for "A" is
    // untouched.
    center.removeObserver(listener.get());
    center.post("A");
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(other->heard, std::vector<std::string>{"A"});

    int count = 0;
    auto token = center.addObserver("A", {}, [&](const Notification&) { ++count; });
    center.removeObserver(token);
    center.post("A");
    EXPECT_EQ(count, 0);
}

// Delivery follows registration order: first, second, inner. In the first post, first removes
// second before its turn, so second is skipped. It also adds late, which is not called during this
// post, and its nested post of Inner is delivered at once. The second post reaches first and then
// late.
TEST(NotificationCenterTest, HandlersMayChangeRegistrationsWhileBeingNotified) {
    NotificationCenter center;
    NotificationCenter::Token second;
    NotificationCenter::Token late;
    std::vector<std::string> order;
    bool firstRound = true;
    auto first = center.addObserver("N", {}, [&](const Notification&) {
        order.push_back("first");
        if (!firstRound) return;
        firstRound = false;
        center.removeObserver(second);  // removed before its turn: not called
        // Added during the post: heard from the next post on.
        late = center.addObserver("N", {}, [&](const Notification&) { order.push_back("late"); });
        center.post("Inner");  // nested posts deliver at once
    });
    second = center.addObserver("N", {}, [&](const Notification&) { order.push_back("second"); });
    auto inner =
        center.addObserver("Inner", {}, [&](const Notification&) { order.push_back("inner"); });
    center.post("N");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "inner"}));
    order.clear();
    center.post("N");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "late"}));
}

TEST(NotificationCenterTest, UserInfoReadsNumbersTextsAndObjects) {
    auto message = std::make_shared<Sender>();
    // The values are a bool, an int, the text "15", a C string, a double beyond the range of long
    // long, and a shared object.
    UserInfo info{{"needPreCall", true}, {"index", 2},  {"count", std::string("15")},
                  {"channel_id", "C-9"}, {"big", 1e30}, {"message", message}};
    EXPECT_TRUE(info.boolValue("needPreCall"));
    EXPECT_EQ(info.integerValue("index"), 2);
    // Text converts to a number, and a number converts to text, as the index read shows.
    EXPECT_EQ(info.integerValue("count"), 15);
    EXPECT_EQ(info.stringValue("channel_id"), "C-9");
    EXPECT_EQ(info.stringValue("index"), "2");
    // 1e30 is larger than LLONG_MAX, so integerValue clamps to LLONG_MAX rather than overflowing.
    EXPECT_EQ(info.integerValue("big"), LLONG_MAX);
    // object<T> gives the shared_ptr only when the stored type is T. Asking for another type gives
    // null, and reading an object as an integer gives 0.
    EXPECT_EQ(info.object<Sender>("message"), message);
    EXPECT_EQ(info.object<Listener>("message"), nullptr);  // another type
    EXPECT_EQ(info.integerValue("message"), 0);
    EXPECT_FALSE(info.boolValue("missing"));
    // get<int> returns a set optional because index was stored as an int.
    EXPECT_EQ(info.get<int>("index") ? *info.get<int>("index") : -1, 2);
}

// Four threads each post 200 times while adding and dropping an observer of another name. All 4 ×
// 200 = 800 deliveries must reach the single "N" observer, with none lost or doubled by the
// concurrent registration changes.
TEST(NotificationCenterTest, PostsFromManyThreadsReachEveryObserver) {
    NotificationCenter center;
    std::atomic<int> heard{0};
    auto token = center.addObserver("N", {}, [&](const Notification&) { ++heard; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto extra = center.addObserver("M", {}, [](const Notification&) {});
                center.post("N");
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(heard.load(), 800);
}
