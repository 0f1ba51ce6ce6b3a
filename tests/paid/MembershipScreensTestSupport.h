#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "app/ZVBaseNavigationController.h"
#include "platform/kits/imagecache/ImageCache.h"
#include "platform/ui/TableView.h"
#include "tests/paid/PaidScreenTest.h"

namespace paidtest {

// Membership screens at the root of their own navigation controller over the
// host screen, with the table pulls a finger makes.
class MembershipScreensTest : public PaidScreenTest {
  protected:
    std::shared_ptr<ZVBaseNavigationController> nav;

    MembershipScreensTest() { kits::ImageCache::sharedImageCache().clearMemory(); }

    void open(const std::shared_ptr<ui::ViewController>& screen) {
        nav = std::make_shared<ZVBaseNavigationController>(screen);
        host->presentViewController(nav, false);
        window.runUntilIdle();
    }
    std::shared_ptr<ui::ViewController> top() const { return nav->topViewController(); }
    static bool overlayShown(const std::shared_ptr<ui::View>& view) {
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(view))
            if (hud->alpha() > 0.01) return true;
        return false;
    }
    // A picture the image cache already holds for url.
    static std::string picture(const std::string& url, unsigned rgb) {
        kits::ImageCache::sharedImageCache().storeImage(
            gfx::Image::withColor(gfx::Color::fromRGB(rgb), {80, 80}), {}, url);
        return url;
    }
    // A finger pulls the list down past its header and lets go.
    void pullDown(const std::shared_ptr<ui::TableView>& table) {
        table->setContentOffset({0, 0});
        window.drag({187, 200}, {187, 600});
        window.advance(1);
    }
    // A finger pulls the end of the list up past its footer and lets go.
    void pullUp(const std::shared_ptr<ui::TableView>& table) {
        const double end = table->contentSize().height - table->bounds().height();
        table->setContentOffset({0, std::max(0.0, end)});
        window.drag({187, 600}, {187, 200});
        window.advance(1);
    }
};

}  // namespace paidtest
