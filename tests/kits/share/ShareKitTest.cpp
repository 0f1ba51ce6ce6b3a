/*
 * Checks that the share kit claims an opened URL only when its scheme belongs to a registered
 * service. Scheme matching ignores case, and a URL without a scheme, with an empty scheme, or with
 * another id is declined. The singleton is reset at both ends so other tests see no registrations.
 */
#include <gtest/gtest.h>

#include "platform/kits/share/ShareKit.h"

namespace {

TEST(ShareKitTest, RecognisesOnlyTheCallbacksOfRegisteredServices) {
    auto& kit = kits::ShareKit::shared();
    kit.reset();
    // Before any registration even a matching scheme is declined.
    EXPECT_FALSE(kit.handleOpenURL("wx07ac4e1ef7a3666f://oauth"));
    kit.connectWeChat({"wx07ac4e1ef7a3666f", "secret", "http://www.zorvel.com"});
    kit.connectQQ({"2039581746", "key", "http://www.zorvel.com"});
    struct Case {
        const char* url;
        bool handled;
    };
    for (const Case& c :
         {Case{"wx07ac4e1ef7a3666f://oauth?code=1", true}, Case{"WX3AD5C1B6E04F2897://pay", true},
          Case{"tencent2039581746://qzapp/mqzone", true}, Case{"tencent999://qzapp", false},
          Case{"wx://x", false}, Case{"://wx07ac4e1ef7a3666f", false}, Case{"no scheme", false}})
        EXPECT_EQ(kit.handleOpenURL(c.url), c.handled) << c.url;
    kit.reset();
}

}  // namespace
