#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "people/ZVContactCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/feed/FeedTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/ui/PullPagingDriver.h"
#include "tests/ui/ViewsTestSupport.h"

namespace peopletest {

using json = nlohmann::json;

// One user of a people list as the server sends it: named "用户<uid>",
// with `extra` merged over the defaults.
inline json user(long long uid, const json& extra = json::object()) {
    json u = {{"uid", uid},
              {"nickName", "用户" + std::to_string(uid)},
              {"dNo", 100000 + uid},
              {"sex", uid % 2},
              {"sign", "签名" + std::to_string(uid)},
              {"followersCount", uid % 50},
              {"postsCount", uid % 7},
              {"likedCount", uid * 3}};
    for (auto& [k, v] : extra.items()) u[k] = v;
    return u;
}

// A people-list reply of these uids.
inline std::string page(const std::vector<long long>& uids, bool hasMore,
                        const json& context = nullptr) {
    json list = json::array();
    for (auto uid : uids) list.push_back(user(uid));
    json data = {{"users", list}, {"hasMore", hasMore}};
    if (!context.is_null()) data["context"] = context;
    return feedtest::okReply(data);
}

// Answers path with the pages of list, as people-list replies.
inline void servePages(zvtest::FixtureServer& server, const std::string& path,
                       zvtest::PagedServerList& list) {
    server.handle("POST", path, [&list](const zvtest::FixtureRequest& request) {
        return list.answer(zvtest::formContext(request),
                           [](const zvtest::PagedServerList::Page& p) {
                               return zvtest::FixtureReply::json(
                                   page(p.ids, p.hasMore, p.next ? json(*p.next) : json()));
                           });
    });
}

// The uids of the users a table of people rows shows, in row order, read
// from the nicknames page() gives them.
inline std::vector<long long> shownUids(ui::TableView& table) {
    std::vector<long long> uids;
    const auto source = table.dataSource();
    const std::string prefix = "用户";
    for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<ZVContactCell>(
            source->tableViewCellForRowAtIndexPath(table, {0, row}));
        const auto name = cell ? cell->labelNickname()->text() : std::string();
        uids.push_back(name.starts_with(prefix) ? std::stoll(name.substr(prefix.size())) : -1);
    }
    return uids;
}

// uids from..to inclusive.
inline std::vector<long long> range(long long from, long long to) {
    std::vector<long long> out;
    for (auto uid = from; uid <= to; ++uid) out.push_back(uid);
    return out;
}

// A people screen test: user 42 signed in, named images from the bundle, a
// window made on demand, waits that run the window.
class ScreenTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    std::unique_ptr<ui::testing::TestWindow> window;

    void show(std::shared_ptr<ui::ViewController> root) {
        window = std::make_unique<ui::testing::TestWindow>(std::move(root));
        window->runUntilIdle();
    }
    bool until(const std::function<bool()>& pred) {
        const bool ok = waitFor([&] {
            if (window) window->runUntilIdle();
            return pred();
        });
        if (window) window->runUntilIdle();
        return ok;
    }
    std::size_t asked(const std::string& path) const { return server.requests(path).size(); }
    std::map<std::string, std::string> lastForm(const std::string& path) const {
        return server.requests(path).back().form;
    }
    void shoot(const std::string& name) {
        window->runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
    }
};

}  // namespace peopletest
