#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "tests/support/PagedListOrders.h"

namespace zvtest {

// The cursor a list request carries in its form's "context"; none when absent.
inline std::optional<std::string> formContext(const FixtureRequest& request) {
    const auto it = request.form.find("context");
    if (it == request.form.end()) return std::nullopt;
    return it->second;
}

// What the paging orders need of a screen paged by a pull-down header and a
// pull-up footer.
struct PullPaging {
    std::function<ui::RefreshComponent*()> header;  // none: the screen has no pull-down
    std::function<ui::RefreshComponent*()> footer;
    std::function<void(double)> advance;  // moves the window's clock
    std::function<bool()> loading;        // a page the list asked for is still out
    // Where the screen shows its progress overlay; none when it shows none.
    std::function<std::shared_ptr<ui::View>()> overlayHost;
};

// Pulls as a finger does (the control starts refreshing and the clock moves
// on), and the screen counts as settled once no page is out, neither control
// spins and no overlay shows.
inline void drivePulls(PagedScreenDriver& driver, const PullPaging& paging) {
    const auto pull = [advance = paging.advance](ui::RefreshComponent* control) {
        control->beginRefreshing();
        advance(1);
    };
    if (paging.header) driver.pullDown = [=] { pull(paging.header()); };
    driver.pullUp = [=] { pull(paging.footer()); };
    driver.settled = [paging] {
        if (paging.loading()) return false;
        if (paging.header && paging.header()->isRefreshing()) return false;
        if (paging.footer()->isRefreshing()) return false;
        if (!paging.overlayHost) return true;
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(paging.overlayHost()))
            if (hud->alpha() > 0.01) return false;
        return true;
    };
}

}  // namespace zvtest
