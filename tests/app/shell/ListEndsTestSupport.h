#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/render/Screenshot.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace zvtest {

// The shell with lists fed more rows than fit, dragged to their end as a
// finger would.
class ListEndsTest : public ShellTest {
  protected:
    using json = nlohmann::json;

    static std::string ok(const json& data) { return json{{"status", 0}, {"data", data}}.dump(); }
    // A plain picture at the path, in each size the screens ask for.
    std::string picture(const std::string& path) {
        const auto png =
            *gfx::Image::withColor(gfx::Color::fromRGB(0x57d0f3), {150, 150}, 1)->pngData();
        const auto reply = FixtureReply::text({png.begin(), png.end()}, "image/png");
        for (const char* size : {"", "@!thumb-150-150", "@!300-300"})
            server.on("GET", path + size, reply);
        return server.url(path);
    }
    // Twelve posts by user 7 in channel 1, oldest first, with the fields given.
    static json posts(const json& fields) {
        json list = json::array();
        for (int id = 1; id <= 12; ++id) {
            json post = {{"postId", id},
                         {"channelId", 1},
                         {"uid", 7},
                         {"nickName", "阿七"},
                         {"content", "第" + std::to_string(id) + "条"},
                         {"createTime", 1'700'000'000'000LL + id * 1000}};
            post.update(fields);
            list.push_back(post);
        }
        return list;
    }

    // Drags the list up, as a finger would, until it moves no further (or
    // until `reached`), and lets each bounce end. The finger keeps left of
    // the "+".
    void dragToEnd(ui::ScrollView& list, const std::function<bool()>& reached = {}) {
        const gfx::Rect shown = list.convertRectToView(list.bounds(), nullptr);
        const double from = std::min(shown.maxY(), 667.0) - 80, to = shown.y() + 30;
        const double x = shown.x() + std::min(60.0, shown.width() / 2);
        for (int drags = 0; drags < 20; ++drags) {
            const double before = list.contentOffset().y;
            ASSERT_TRUE(window.drag({x, from}, {x, to}));
            window.advance(3);
            if (reached ? reached() : list.contentOffset().y <= before + 0.5) return;
        }
        ADD_FAILURE() << "the list kept moving";
    }
    // Where the list's content ends, in the window.
    static double endInWindow(const ui::ScrollView& list) {
        return list.convertPointToView({0, list.contentSize().height}, nullptr).y;
    }
    static double bottomInWindow(const ui::View& view) {
        return view.convertRectToView(view.bounds(), nullptr).maxY();
    }
    // Renders the window once the pictures shown have arrived.
    void shoot(const std::string& name) {
        time.waitFor([&] {
            window.runUntilIdle();
            return !window.findView<ui::ActivityIndicatorView>(
                [](ui::ActivityIndicatorView& spinner) { return spinner.isAnimating(); });
        });
        ui::testing::screenshot(window.window(),
                                screenshotPath(home.path() / "shots", name).string());
    }
};

}  // namespace zvtest
