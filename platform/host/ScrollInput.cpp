/*
 * Routes desktop wheel turns, pinches and status-bar presses into the scroll views of a window.
 */
#include "platform/host/ScrollInput.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace host {

bool scrollWheel(ui::Window& window, gfx::Point point, double notchesX, double notchesY) {
    // Turning away from the person shows what lies above: the offset shrinks.
    return ui::ScrollView::sendScrollWheel(window, point, notchesX * kWheelNotch,
                                           -notchesY * kWheelNotch);
}

bool magnify(ui::Window& window, gfx::Point point, double factor) {
    // Walks up from the hit view and picks the first scroll view whose zoom range is not empty;
    // one whose maximum equals its minimum is passed over for an outer one.
    for (auto v = window.hitTest(point, nullptr); v; v = v->superview()) {
        auto* sv = dynamic_cast<ui::ScrollView*>(v.get());
        if (!sv || sv->maximumZoomScale() <= sv->minimumZoomScale()) continue;
        // The point is converted into the scroll view's own coordinates before it zooms about it.
        sv->magnify(factor, window.convertPointToView(point, sv));
        return true;
    }
    return false;
}

bool pressStatusBar(ui::Window& window, gfx::Point point) {
    auto& app = ui::Application::shared();
    if (app.isStatusBarHidden() || !app.statusBarFrame().contains(point)) return false;
    ui::ScrollView::scrollToTopFromStatusBar(window);
    return true;
}

}  // namespace host
