/*
 * Tests the observer bus and the service centre. ZVExtension keeps per-protocol lists of observers
 * without keeping them alive. Registration refuses duplicates, null and non-conforming objects.
 * Broadcast walks a snapshot in registration order, and removals made during a walk are noted so
 * observers not yet called are skipped. Keyed sub-lists, ZVExtensionCenter's one list per protocol
 * name, the zvbus helpers and ZVServiceCenter's one-instance-per-class cache are checked too.
 * Pinger writes each call into a shared Log, and its hook lets a test register, unregister or
 * broadcast again from inside a callback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ZVExtensionCenter.h"
#include "app/ZVServiceCenter.h"

namespace {

// Virtual inheritance from ZVObserver gives Pinger a single ZVObserver base even though it
// conforms to two protocols, so one object can sit on buses for both.
class PingDelegate : public virtual ZVObserver {
  public:
    // The name the center keys its lists by; OneListPerProtocolName expects extKey().name to equal
    // it.
    static constexpr const char* kProtocolName = "PingDelegate";
    virtual void onPing(int) {}
    virtual void onOptional() {}
};

class OtherDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "OtherDelegate";
    virtual void onOther() {}
};

using Log = std::vector<std::string>;

// Records its calls; `hook` runs inside onPing so a test can act mid-broadcast.
class Pinger : public PingDelegate, public OtherDelegate {
  public:
    Pinger(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void onPing(int v) override {
        log_.push_back(name_ + ":" + std::to_string(v));
        // The hook runs after the call is logged, so in nested cases the outer entry ("a:1") comes
        // before anything the hook causes ("a:2").
        if (hook) hook();
    }
    void onOther() override { log_.push_back(name_ + ":other"); }
    std::function<void()> hook;

  private:
    std::string name_;
    // A reference, so the Log must outlive every Pinger that writes to it.
    Log& log_;
};

// Conforms to no protocol, so the PingDelegate bus refuses it, with or without a key.
class NotAPinger : public ZVObserver {};

class BusTest : public ::testing::Test {
  protected:
    ZVExtension ext{ZVProtocol::of<PingDelegate>()};
    Log log;

    // The returned pointer must be kept by the test, because the bus holds no ownership and a
    // dropped Pinger is skipped.
    std::shared_ptr<Pinger> make(const std::string& name) {
        auto p = std::make_shared<Pinger>(name, log);
        EXPECT_TRUE(ext.registerExtension(p));
        return p;
    }
    void ping(int v) {
        // Also called from hooks to start a nested broadcast on the same bus.
        ext.broadcast<PingDelegate>([v](PingDelegate& d) { d.onPing(v); });
    }
};

TEST_F(BusTest, RegistrationRules) {
    auto a = std::make_shared<Pinger>("a", log);
    EXPECT_TRUE(ext.registerExtension(a));
    EXPECT_FALSE(ext.registerExtension(a)) << "twice";
    EXPECT_FALSE(ext.registerExtension(std::make_shared<NotAPinger>())) << "does not conform";
    EXPECT_FALSE(ext.registerExtension(nullptr));
    // Of the four attempts, only the first counts: the duplicate, non-conforming and null
    // registrations all add nothing.
    EXPECT_EQ(ext.getObserverList()->size(), 1u);

    ZVExtension other{ZVProtocol::of<OtherDelegate>()};
    EXPECT_TRUE(other.registerExtension(a)) << "one observer, two protocols";

    // Unregistering is by raw pointer. It affects only this bus, so `other` keeps its entry.
    ext.unregisterExtension(a.get());
    ext.unregisterExtension(a.get());  // not registered: nothing
    EXPECT_TRUE(ext.getObserverList()->empty());
    EXPECT_EQ(other.getObserverList()->size(), 1u);
}

TEST_F(BusTest, CallsInRegistrationOrderAndSkipsDestroyedObservers) {
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    // b is destroyed while its entry is still on the list.
    b.reset();
    ping(1);
    EXPECT_EQ(log, (Log{"a:1", "c:1"}));
    // The dead entry stays but matches no live observer.
    EXPECT_EQ(ext.getObserverList()->size(), 3u);
    auto d = std::make_shared<Pinger>("d", log);
    // After this registration the list holds a, c and d: three, not four, because b's dead entry
    // was pruned.
    EXPECT_TRUE(ext.registerExtension(d));
    // A registration drops the dead entry, so lists of short-lived observers
    // (table rows) stay short.
    EXPECT_EQ(ext.getObserverList()->size(), 3u);
}

TEST_F(BusTest, SnapshotDoesNotFollowLaterChanges) {
    auto a = make("a");
    // The list is handed out as a shared snapshot. Unregistering swaps in a new list, so this one
    // still holds a.
    auto snapshot = ext.getObserverList();
    ext.unregisterExtension(a.get());
    EXPECT_EQ(snapshot->size(), 1u);
}

TEST_F(BusTest, UnregisterDuringBroadcastSkipsObserversNotYetCalled) {
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    b->hook = [&] {
        ext.unregisterExtension(a.get());  // already called: no effect this time
        ext.unregisterExtension(c.get());  // not yet called: skipped
    };
    ping(1);
    // c was removed before its turn and is skipped; a was already called.
    EXPECT_EQ(log, (Log{"a:1", "b:1"}));
    EXPECT_FALSE(ext.removedObjects()) << "cleared after the walk";
    log.clear();
    ping(2);
    // Both a and c are gone, so only b hears the second broadcast.
    EXPECT_EQ(log, (Log{"b:2"}));
}

TEST_F(BusTest, RegisterDuringBroadcastWaitsForTheNextOne) {
    auto a = make("a");
    std::shared_ptr<Pinger> late;
    a->hook = [&] {
        // The guard registers `late` once. That happens mid-walk, after the snapshot for ping(1)
        // was taken.
        if (!late) late = make("late");
    };
    ping(1);
    EXPECT_EQ(log, (Log{"a:1"}));
    log.clear();
    ping(2);
    EXPECT_EQ(log, (Log{"a:2", "late:2"}));
}

TEST_F(BusTest, NestedBroadcastTakesOverTheRemovedList) {
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    auto d = make("d");
    bool nested = false;
    a->hook = [&] {
        // Stops the inner walk's call to a from nesting again, so exactly one inner broadcast
        // runs.
        if (nested) return;
        nested = true;
        ping(2);  // nested: ends by clearing the removed list
        ext.unregisterExtension(c.get());
    };
    // b's hook runs in both walks. In the outer walk d is already unregistered, so that second
    // call changes nothing and d:1 is still logged.
    b->hook = [&] { ext.unregisterExtension(d.get()); };
    ping(1);
    // The inner walk saw d removed (by b during the inner walk); the outer
    // walk sees neither removal: c was unregistered after the inner walk
    // cleared the list, d while the inner list was in place.
    EXPECT_EQ(log, (Log{"a:1", "a:2", "b:2", "c:2", "b:1", "c:1", "d:1"}));
    EXPECT_FALSE(ext.removedObjects());
}

TEST_F(BusTest, KeyedSubLists) {
    auto a = std::make_shared<Pinger>("a", log);
    auto b = std::make_shared<Pinger>("b", log);
    EXPECT_TRUE(ext.registerExtension(a, "k"));
    EXPECT_FALSE(ext.registerExtension(a, "k"));
    EXPECT_TRUE(ext.registerExtension(b, "k"));
    EXPECT_FALSE(ext.registerExtension(std::make_shared<NotAPinger>(), "k"));
    EXPECT_TRUE(ext.getObserverList()->empty()) << "sub-lists are separate";
    EXPECT_EQ(ext.getKeyList(), (std::vector<std::string>{"k"}));

    // a is called first and removes b from the key's list before b's turn, so b never logs.
    a->hook = [&] { ext.unregisterExtension(b.get(), "k"); };
    // Keyed broadcasts hand out a plain ZVObserver. Registration under the key already refused
    // non-conforming objects, so the cast finds a PingDelegate.
    ext.broadcastForKey("k", [](ZVObserver& o) { dynamic_cast<PingDelegate&>(o).onPing(7); });
    EXPECT_EQ(log, (Log{"a:7"}));

    // Removing the key's last observer drops the key from getKeyList. A lookup by that key
    // afterwards returns an empty list.
    ext.unregisterExtension(a.get(), "k");
    EXPECT_TRUE(ext.getKeyList().empty()) << "an emptied key goes";
    EXPECT_TRUE(ext.getObserverListForKey("k")->empty());
}

TEST_F(BusTest, EntriesCompareByIdentity) {
    auto a = std::make_shared<Pinger>("a", log);
    ZVExtensionObject e1(a), e2(a);
    EXPECT_TRUE(e1.isEqualToObj(a.get()));
    a.reset();
    // The entry does not keep the observer alive.
    EXPECT_FALSE(e1.obj());
    EXPECT_TRUE(e1.isEqualToObj(nullptr)) << "a gone observer matches only none";
}

TEST(ExtensionCenterTest, OneListPerProtocolName) {
    ZVExtensionCenter center;
    auto first = center.getExtension<PingDelegate>();
    // getExtension returns the same object for a protocol every time and a different one for
    // another protocol.
    EXPECT_EQ(first, center.getExtension<PingDelegate>());
    EXPECT_NE(first, center.getExtension<OtherDelegate>());
    EXPECT_STREQ(first->extKey().name, "PingDelegate");

    int calls = 0;
    // The list is created on first request and starts empty, so the broadcast reaches no one.
    center.getExtension<OtherDelegate>()->broadcast<OtherDelegate>(
        [&](OtherDelegate&) { ++calls; });
    EXPECT_EQ(calls, 0) << "nobody registered";
}

TEST(ExtensionCenterTest, DefaultBusRoundTrip) {
    Log log;
    auto a = std::make_shared<Pinger>("a", log);
    EXPECT_TRUE(zvbus::registerObserver<OtherDelegate>(a));
    zvbus::broadcast<OtherDelegate>([](OtherDelegate& d) { d.onOther(); });
    // After unregistering, the second broadcast adds nothing, so the log holds one entry.
    zvbus::unregisterObserver<OtherDelegate>(a.get());
    zvbus::broadcast<OtherDelegate>([](OtherDelegate& d) { d.onOther(); });
    EXPECT_EQ(log, (Log{"a:other"}));
}

// --- service centre ---

struct Plain {
    int value = 0;
};

class SelfAsking;
// Lets SelfAsking::initService reach the center under test; set only around the one getService
// call.
ZVServiceCenter* gCenter = nullptr;

class SelfAsking {
  public:
    // The center calls this on the instance it creates, as inits == 1 shows. The nested request
    // for SelfAsking must return that same object rather than build another.
    void initService() {
        ++inits;
        again = gCenter->getService<SelfAsking>();
        other = gCenter->getService<Plain>();
    }
    int inits = 0;
    std::shared_ptr<SelfAsking> again;
    std::shared_ptr<Plain> other;
};

TEST(ServiceCenterTest, OneInstancePerClassUntilRemoved) {
    ZVServiceCenter center;
    auto a = center.getService<Plain>();
    a->value = 5;
    EXPECT_EQ(center.getService<Plain>(), a);
    // Once removed, the next request builds a new instance instead of returning a.
    center.removeService<Plain>();
    EXPECT_NE(center.getService<Plain>(), a);
    center.removeAllService();
    EXPECT_EQ(center.getService<Plain>()->value, 0);
}

TEST(ServiceCenterTest, InitialiserAskingForItsOwnClassGetsTheSameObject) {
    ZVServiceCenter center;
    gCenter = &center;
    auto s = center.getService<SelfAsking>();
    // Cleared so nothing later uses a pointer to this test's local center.
    gCenter = nullptr;
    EXPECT_EQ(s->inits, 1);
    EXPECT_EQ(s->again, s);
    EXPECT_EQ(s->other, center.getService<Plain>());
    s->again.reset();  // break the cycle
}

}  // namespace
