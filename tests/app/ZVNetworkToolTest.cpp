/*
 * Checks how ZVNetworkTool maps reachability notices to a status (0 none, 1 wifi, 2 cellular) and
 * broadcasts each new/old pair to ZVNetworkDelegate observers on a later main-loop turn, using a
 * fake watcher fired by hand. A second part writes kernel-style route tables and interface states
 * into a temporary proc and sys tree. It checks how RouteReachabilityWatcher::readFlags picks the
 * default route, and that the notifier delivers a first notice on the main thread and then stops.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "app/ZVExtensionCenter.h"
#include "app/ZVNetworkTool.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Pair = std::pair<std::uint64_t, std::uint64_t>;

class FakeWatcher : public ReachabilityWatcher {
  public:
    // Keeps the handler so notice() can replay platform callbacks; stopNotifier clears the handler
    // and counts the stops.
    void startNotifier(ChangeHandler onChange) override { handler = std::move(onChange); }
    void stopNotifier() override {
        handler = nullptr;
        ++stops;
    }
    void notice(bool reachable, bool wifi, bool cellular) {
        if (handler) handler({reachable, wifi, cellular});
    }
    ChangeHandler handler;
    int stops = 0;
};

class Listener : public ZVNetworkDelegate {
  public:
    void networkChangedTo(std::uint64_t status, std::uint64_t old) override {
        heard.emplace_back(status, old);
    }
    std::vector<Pair> heard;
};

class NetworkToolTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        // A tool is made per test over the fake watcher and started before the listener registers,
        // so the listener hears only notices fired by the test body.
        tool = std::make_unique<ZVNetworkTool>(watcher);
        tool->startNetworkListener();
        zvbus::registerObserver<ZVNetworkDelegate>(listener);
    }
    void TearDown() override { zvbus::unregisterObserver<ZVNetworkDelegate>(listener.get()); }

    std::shared_ptr<FakeWatcher> watcher = std::make_shared<FakeWatcher>();
    std::unique_ptr<ZVNetworkTool> tool;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(NetworkToolTest, TransitionsAreBroadcastOnALaterTurn) {
    // The status changes synchronously on a notice, but observers hear nothing until the queued
    // broadcast runs.
    EXPECT_EQ(tool->networkStatus(), 0u) << "no connection before the first notice";
    watcher->notice(true, true, false);
    EXPECT_EQ(tool->networkStatus(), 1u);
    EXPECT_TRUE(listener->heard.empty());
    time.runUntilIdle();
    watcher->notice(true, false, true);
    time.runUntilIdle();
    watcher->notice(false, false, false);
    time.runUntilIdle();
    watcher->notice(false, false, false);  // every notice is broadcast
    time.runUntilIdle();
    // Each pair is (new, old), and the repeated no-connection notice yields (0, 0).
    EXPECT_EQ(listener->heard, (std::vector<Pair>{{1, 0}, {2, 1}, {0, 2}, {0, 0}}));
}

TEST_F(NetworkToolTest, StatusRules) {
    watcher->notice(true, true, true);
    // With wifi and cellular both set, cellular is chosen. A reachable notice with neither keeps
    // the previous status, and oldNetworkStatus then equals it.
    EXPECT_EQ(tool->networkStatus(), 2u) << "cellular wins";
    watcher->notice(true, false, false);
    EXPECT_EQ(tool->networkStatus(), 2u) << "reachable but neither: unchanged";
    EXPECT_EQ(tool->oldNetworkStatus(), 2u);
}

TEST_F(NetworkToolTest, QuickNoticesBothCarryTheNewerPair) {
    watcher->notice(true, true, false);
    // Both notices queue a broadcast, but each broadcast reads the tool's state when it runs, so
    // both report the later pair (2, 1).
    watcher->notice(true, false, true);
    time.runUntilIdle();
    EXPECT_EQ(listener->heard, (std::vector<Pair>{{2, 1}, {2, 1}}));
}

TEST_F(NetworkToolTest, LateObserverHearsOnlyLaterChanges) {
    watcher->notice(true, true, false);
    time.runUntilIdle();
    auto late = std::make_shared<Listener>();
    // Registered after the first broadcast ran, the late observer gets only the (0, 1) change.
    zvbus::registerObserver<ZVNetworkDelegate>(late);
    watcher->notice(false, false, false);
    time.runUntilIdle();
    EXPECT_EQ(late->heard, (std::vector<Pair>{{0, 1}}));
}

TEST_F(NetworkToolTest, DestroyedToolStopsListeningAndDropsQueuedBroadcasts) {
    watcher->notice(true, true, false);
    // Destroying the tool stops the watcher once and clears its handler, and the broadcast already
    // queued must then not reach observers.
    tool.reset();
    EXPECT_EQ(watcher->stops, 1);
    EXPECT_FALSE(watcher->handler);
    time.runUntilIdle();
    EXPECT_TRUE(listener->heard.empty());
}

// Route tables and interface states written as the kernel shows them.
class RouteTablesTest : public ::testing::Test {
  protected:
    zvtest::TempHome home;
    fs::path proc = home.path() / "proc";
    fs::path sys = home.path() / "sys";

    void SetUp() override {
        fs::create_directories(proc);
        fs::create_directories(sys);
    }
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    void link(const std::string& iface, const std::string& state) {
        write(sys / iface / "operstate", state + "\n");
    }
    void ipv4(const std::string& rows) {
        // The header row comes first, as in the kernel's table, and the route rows follow it.
        write(proc / "route",
              "Iface\tDestination\tGateway "
              "\tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" +
                  rows);
    }
};

// Builds one IPv4 route row in column order, with destination and mask in hex as the kernel writes
// them; an all-zero destination and mask mark a default route.
std::string v4(const std::string& iface, const std::string& dest, const std::string& mask,
               const std::string& flags, int metric) {
    return iface + "\t" + dest + "\t0102A8C0\t" + flags + "\t0\t0\t" + std::to_string(metric) +
           "\t" + mask + "\t0\t0\t0\n";
}

TEST_F(RouteTablesTest, DefaultRouteDecides) {
    struct Case {
        const char* name;
        std::string routes;
        ReachabilityFlags expected;
    };
    link("eth0", "up");
    link("wlan0", "up");
    link("wwan0", "up");
    link("eth1", "down");
    // A default route counts only when its flags carry the up bit 0001 (so 0002 fails) and its
    // interface's operstate is up; an interface with no operstate file is unreachable. Among
    // several default routes the lowest metric wins, and wwan0 maps to cellular while eth0 and
    // wlan0 map to wifi.
    const Case cases[] = {
        {"no table", "", {false, false, false}},
        {"wired", v4("eth0", "00000000", "00000000", "0003", 100), {true, true, false}},
        {"wireless", v4("wlan0", "00000000", "00000000", "0003", 600), {true, true, false}},
        {"cellular", v4("wwan0", "00000000", "00000000", "0003", 700), {true, false, true}},
        {"no default", v4("eth0", "0002A8C0", "00FFFFFF", "0001", 100), {false, false, false}},
        {"route not up", v4("eth0", "00000000", "00000000", "0002", 100), {false, false, false}},
        {"link down", v4("eth1", "00000000", "00000000", "0003", 100), {false, false, false}},
        {"unknown link", v4("ghost0", "00000000", "00000000", "0003", 100), {false, false, false}},
        {"lowest metric wins",
         v4("wwan0", "00000000", "00000000", "0003", 50) +
             v4("wlan0", "00000000", "00000000", "0003", 600),
         {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty routes entry deletes the file, so a missing table must read as unreachable.
        if (c.routes.empty())
            fs::remove(proc / "route");
        else
            ipv4(c.routes);
        EXPECT_EQ(RouteReachabilityWatcher::readFlags(proc, sys), c.expected);
    }
}

TEST_F(RouteTablesTest, Ipv6DefaultRouteWhenThereIsNoIpv4One) {
    link("wlan0", "up");
    const std::string zeros(32, '0');
    // An all-zero default row on the loopback interface alone leaves the device unreachable.
    // Adding a default row via wlan0, which is up, makes it reachable as wifi.
    const std::string reject =
        zeros + " 00 " + zeros + " 00 " + zeros + " ffffffff 00000001 00000000 00200200       lo\n";
    write(proc / "ipv6_route", reject);
    EXPECT_FALSE(RouteReachabilityWatcher::readFlags(proc, sys).reachable);
    write(proc / "ipv6_route", reject + zeros + " 00 " + zeros +
                                   " 00 fe800000000000000000000000000001" +
                                   " 00000400 00000001 00000000 00450003    wlan0\n");
    EXPECT_EQ(RouteReachabilityWatcher::readFlags(proc, sys),
              (ReachabilityFlags{true, true, false}));
}

TEST_F(RouteTablesTest, NotifierGivesAFirstNoticeOnTheMainThreadAndStops) {
    zvtest::ManualTime time;
    link("wwan0", "up");
    ipv4(v4("wwan0", "00000000", "00000000", "0003", 700));
    // The watcher reads the temporary trees, and its first reading is delivered without any change
    // on disk.
    auto watcher = std::make_shared<RouteReachabilityWatcher>(proc, sys);
    std::vector<ReachabilityFlags> notices;
    watcher->startNotifier([&](const ReachabilityFlags& f) {
        EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
        notices.push_back(f);
    });
    // waitFor runs the manual loop until the notice arrives, since the handler runs on the main
    // run loop.
    ASSERT_TRUE(time.waitFor([&] { return !notices.empty(); }));
    EXPECT_EQ(notices[0], (ReachabilityFlags{true, false, true}));
    // After stopNotifier and destruction, running the loop must deliver no further notice.
    watcher->stopNotifier();
    watcher.reset();
    time.runUntilIdle();
    EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
