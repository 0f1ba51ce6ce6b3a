/*
 * Keeps one function-local list of shown alerts. visibleAlert scans it newest first and treats a
 * record with no isVisible check as still showing.
 */
#include "platform/ui/testing/Alerts.h"

namespace ui::testing {

std::vector<std::shared_ptr<ShownAlert>>& shownAlerts() {
    static std::vector<std::shared_ptr<ShownAlert>> alerts;
    return alerts;
}

void clearShownAlerts() {
    shownAlerts().clear();
}

std::shared_ptr<ShownAlert> visibleAlert() {
    auto& all = shownAlerts();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->isVisible || (*it)->isVisible()) return *it;
    return nullptr;
}

}  // namespace ui::testing
