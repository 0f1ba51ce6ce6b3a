/*
 * Feeds a table of links to the shared ZVUrlScheme router and checks both its result and what a
 * ZVUrlSchemeDelegate on the default bus hears. Delegates are never called inside handleOpenUrl;
 * the notice arrives only after the clock runs idle. The cases pin the parsing: the scheme must
 * match exactly in lower case, and the host must be exactly story or user. The last id wins, and
 * an id with a second equals sign or no value is ignored. Leading digits are read, a negative id
 * wraps to the top of the unsigned range, and an oversized one is clamped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ZVExtensionCenter.h"
#include "app/ZVUrlScheme.h"
#include "tests/support/TestEnvironment.h"

namespace zv_url_scheme_test {

class Listener : public ZVUrlSchemeDelegate {
  public:
    void urlSchemeStory(std::uint64_t id) override {
        heard.push_back("story " + std::to_string(id));
    }
    void urlSchemeUser(std::uint64_t id) override { heard.push_back("user " + std::to_string(id)); }
    std::vector<std::string> heard;
};

class UrlSchemeTest : public zvtest::PlatformTest {
  protected:
    // Registered per test and unregistered in TearDown, so the default bus holds no entry for this
    // listener once the test ends.
    void SetUp() override { zvbus::registerObserver<ZVUrlSchemeDelegate>(listener); }
    void TearDown() override { zvbus::unregisterObserver<ZVUrlSchemeDelegate>(listener.get()); }
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

struct RouteCase {
    const char* url;
    bool accepted;
    const char* heard;  // "" for nothing
};

TEST_F(UrlSchemeTest, RoutesLinks) {
    const RouteCase cases[] = {
        {"", false, ""},
        {"https://zorvel.com/story?id=1", false, ""},
        {"ZORVELAPP://story?id=1", false, ""},
        {"zorvelapp://", true, ""},
        {"zorvelapp://story", true, ""},
        {"zorvelapp://story?id=123&x=1", true, "story 123"},
        {"zorvelapp://user?id=42", true, "user 42"},
        {"zorvelapp://story?id=12abc", true, "story 12"},
        {"zorvelapp://story?id=abc", true, "story 0"},
        {"zorvelapp://story?id=1&id=2", true, "story 2"},
        {"zorvelapp://story?id=1=2", true, ""},
        {"zorvelapp://story?id=", true, ""},
        {"zorvelapp://story?&&id=7&=3&k=", true, "story 7"},
        {"zorvelapp://story?id=%201", true, "story 0"},
        {"zorvelapp://user?id=5#frag", true, "user 5"},
        {"zorvelapp://user?id=-1", true, "user 18446744073709551615"},
        {"zorvelapp://user?id=99999999999999999999", true, "user 9223372036854775807"},
        {"zorvelapp://story/?id=1", true, ""},
        {"zorvelapp://Story?id=1", true, ""},
        {"zorvelapp://video?id=1", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        listener->heard.clear();
        EXPECT_EQ(ZVUrlScheme::sharedInstance().handleOpenUrl(c.url), c.accepted);
        EXPECT_TRUE(listener->heard.empty()) << "never during the call";
        // Delivers the deferred notice, if any, before the heard list is compared.
        time.runUntilIdle();
        std::vector<std::string> expected;
        // An empty `heard` means the case expects no notice at all.
        if (*c.heard) expected.push_back(c.heard);
        EXPECT_EQ(listener->heard, expected);
    }
}

}  // namespace zv_url_scheme_test
