/*
 * Checks ZVMembershipManager::buyMembership end to end. The fixture registers a Listener on zvbus,
 * and each buy writes success or failure into a shared log, after which becomeMembershipForUid
 * adds the uid it announced. The follow route always answers with an error. The tests show that a
 * follow is sent only when hasFollow is false and the buy succeeded, and that neither the follow's
 * failure nor a failed buy adds anything to the log beyond the buy's own entry.
 */
#include "paid/ZVMembershipManager.h"

#include <gtest/gtest.h>

#include "app/ZVExtensionCenter.h"
#include "paid/ZVMembershipModel.h"
#include "tests/paid/PaidTestSupport.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

// Records each membership announcement into the test's log, which it holds by reference, so the
// log must outlive the listener.
class Listener : public ZVMembershipManagerDelegate {
  public:
    explicit Listener(std::vector<std::string>& log) : log_(log) {}
    void becomeMembershipForUid(long long uid) override {
        log_.push_back("member of " + std::to_string(uid));
    }

  private:
    std::vector<std::string>& log_;
};

class ZVMembershipManagerTest : public PaidTest {
  protected:
    ZVMembershipManagerTest() {
        // Paired with the unregister in the destructor, which passes the raw pointer of the same
        // listener.
        zvbus::registerObserver<ZVMembershipManagerDelegate>(listener);
        // Every follow fails in these tests, so any effect a follow had on the log would show up.
        server.on("POST", "/user/follow", FixtureReply::json(errorReply(-9, "关注失败")));
    }
    ~ZVMembershipManagerTest() override {
        zvbus::unregisterObserver<ZVMembershipManagerDelegate>(listener.get());
    }

    // Buys from owner 42 with type 1. The first callback ends the wait, and runUntilIdle then
    // drains pending work so the delegate entry and any follow have run before the log is checked.
    void buy(bool hasFollow, std::optional<std::string> code = std::nullopt) {
        bool done = false;
        ZVMembershipManager::shareInstance().buyMembership(
            42, 1, std::move(code), hasFollow,
            [&](auto, auto) {
                log.push_back("success");
                done = true;
            },
            [&](const foundation::Error& e) {
                log.push_back("failure " + e.text);
                done = true;
            });
        ASSERT_TRUE(waitFor([&] { return done; }));
        time.runUntilIdle();
    }

    // log is declared before listener, so it already exists when the listener's initializer binds
    // it by reference.
    std::vector<std::string> log;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>(log);
};

TEST_F(ZVMembershipManagerTest, ABuyFollowsTheOwnerOnlyWhenNotFollowingYet) {
    server.on("POST", "/membership",
              FixtureReply::json(okReply({{"membershipInfo", {{"toUid", 42}, {"status", 1}}}})));
    buy(true);
    EXPECT_TRUE(server.requests("/user/follow").empty());
    EXPECT_EQ(log, (std::vector<std::string>{"success", "member of 42"}));

    log.clear();
    buy(false, "CODE-1");  // a redeemed code is announced like a purchase
    // The follow is sent only after the buy's success, so the test polls for it rather than
    // checking at once.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(waitFor([&] { return server.requests("/user/follow").size() == 1; }));
    EXPECT_EQ(server.requests("/user/follow")[0].form.at("toUid"), "42");
    // The follow's failure changes nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"success", "member of 42"}));
}

TEST_F(ZVMembershipManagerTest, AFailedBuyNeitherFollowsNorAnnounces) {
    server.on("POST", "/membership", FixtureReply::json(errorReply(-5000, "余额不足")));
    buy(false);
    EXPECT_EQ(log, (std::vector<std::string>{"failure 余额不足"}));
    EXPECT_TRUE(server.requests("/user/follow").empty());
}

}  // namespace
