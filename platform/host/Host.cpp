/*
 * Drives the main run loop outside the desktop window: it lets the loop settle, writes PNG
 * pictures of the bottom-most visible window and ends the application. runHeadless runs start-up
 * for the set seconds, settles, shoots and then terminates. run tries the window when a display
 * exists and falls back to headless when no window opens. Between tab switches, settle gives the
 * newly selected tab time to lay out and finish animating before its picture is taken.
 */
#include "platform/host/Host.h"

#include <cstdio>
#include <filesystem>

#include "platform/foundation/RunLoop.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/render/Screenshot.h"

namespace host {

std::shared_ptr<ui::Window> shownWindow() {
    for (auto& w : ui::Window::allWindows())
        if (!w->isHidden()) return w;
    return nullptr;
}

void settle(double maxSeconds) {
    auto& loop = foundation::RunLoop::main();
    // A manual clock (tests) only moves when told: what is due now runs.
    if (loop.clock() && loop.clock()->isManual()) {
        loop.runUntilIdle();
        return;
    }
    const double until = loop.now() + maxSeconds;
    while (loop.now() < until) {
        // Waits at most 20 ms for work, so animation and timers are checked at least that often.
        const std::size_t ran = loop.waitAndRunOnce(0.02);
        bool moving = false;
        for (auto& w : ui::Window::allWindows())
            moving = moving || (!w->isHidden() && ui::Renderer::isAnimating(*w));
        double next = 0;
        const bool timerSoon = loop.nextTimerTime(&next) && next <= loop.now() + 0.05;
        // Returns early only when this turn ran nothing, no visible window animates and no timer
        // fires within 50 ms; otherwise it keeps turning until the deadline.
        if (ran == 0 && !moving && !timerSoon) return;
    }
}

std::vector<std::string> writeScreenshots(const std::string& folder, double scale) {
    std::vector<std::string> written;
    auto window = shownWindow();
    if (!window) return written;
    const std::filesystem::path dir(folder);
    auto shoot = [&](const std::string& name) {
        const std::string path = (dir / name).string();
        if (!ui::testing::screenshot(*window, path, scale)) return false;
        written.push_back(path);
        return true;
    };
    // A failed start picture gives an empty list, as does any failed tab picture below, even when
    // earlier files were already written.
    if (!shoot("start.png")) return {};
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController());
    if (!tabs) return written;
    const std::size_t shown = tabs->selectedIndex();
    for (std::size_t i = 0; i < tabs->viewControllers().size(); ++i) {
        if (i == shown) continue;
        tabs->setSelectedIndex(i);
        settle(1.0);
        if (!shoot("tab-" + std::to_string(i + 1) + ".png")) return {};
    }
    tabs->setSelectedIndex(shown);
    settle(1.0);
    return written;
}

void terminateApplication() {
    ui::Application::shared().terminate();
    auto& loop = foundation::RunLoop::main();
    // At most 16 turns, stopping at the first turn that runs nothing, so work posted while
    // terminating (and work that work posts) runs without an unbounded loop.
    for (int turn = 0; turn < 16 && loop.runOnce() > 0; ++turn) {
    }
}

int runHeadless(const HostOptions& options) {
    auto& loop = foundation::RunLoop::main();
    const double end = loop.now() + options.runSeconds;
    while (loop.now() < end) loop.waitAndRunOnce(std::min(0.05, end - loop.now()));
    settle(2.0);
    const auto files = writeScreenshots(options.screenshotDir);
    for (const auto& f : files) std::printf("screenshot: %s\n", f.c_str());
    if (files.empty())
        std::fprintf(stderr, "zorvel: nothing on screen to write to %s\n",
                     options.screenshotDir.c_str());
    terminateApplication();
    return files.empty() ? 1 : 0;
}

int run(const HostOptions& options) {
    if (!options.headless && displayAvailable()) {
        // runWindowed has no value only when no window could be opened; otherwise its status is
        // the exit status.
        if (auto status = runWindowed(options)) return *status;
        std::fprintf(stderr, "zorvel: no window could be opened; running headless\n");
    }
    return runHeadless(options);
}

}  // namespace host
