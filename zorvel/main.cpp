// The Zorvel app: starts the application and shows it in a desktop window,
// or headless with screenshots when there is no display.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/AppDelegate.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Host.h"
#include "platform/host/HostOptions.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/render/Screenshot.h"
#include "zorvel/StartUp.h"

namespace {

// Headless: the launch runs to its first screen, then the host's screenshots
// of every tab, then the open publish menu.
void runFor(double seconds) {
    // Runs the main loop for the given time in waits of at most 0.05 s, cutting the last wait so
    // it ends on time: 0.12 s runs as 0.05, 0.05 and 0.02. It then calls host::settle(2.0).
    auto& loop = foundation::RunLoop::main();
    const double end = loop.now() + seconds;
    while (loop.now() < end) loop.waitAndRunOnce(std::min(0.05, end - loop.now()));
    host::settle(2.0);
}

int runHeadless(const host::HostOptions& options, AppDelegate& app) {
    // Waits at least the launch wait plus half a second, so the first screen exists before
    // screenshots are taken even when runSeconds is 0.
    runFor(std::max(options.runSeconds, AppDelegate::kLaunchWait + 0.5));
    auto files = host::writeScreenshots(options.screenshotDir, options.scale);
    // The publish menu is only captured when the tab screenshots succeeded and a tab bar exists.
    // If its own screenshot fails, the whole list is cleared and the run reports failure.
    if (!files.empty() && app.tabBarController()) {
        app.tabBarController()->showViewForOperation();
        runFor(4 * ZVCustomTabBarController::kMenuStageDuration + 0.2);
        const std::string path =
            (std::filesystem::path(options.screenshotDir) / "publish-menu.png").string();
        if (ui::testing::screenshot(host::shownWindow(), path, options.scale))
            files.push_back(path);
        else
            files.clear();
    }
    for (const auto& f : files) std::printf("screenshot: %s\n", f.c_str());
    if (files.empty())
        std::fprintf(stderr, "zorvel: nothing on screen to write to %s\n",
                     options.screenshotDir.c_str());
    host::terminateApplication();
    // The exit code is 1 when nothing was written and 0 otherwise.
    return files.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = argc > 0 ? argv[0] : "zorvel";
    const auto parsed = host::parseOptions(args);
    if (parsed.help) {
        std::fputs(host::usage(program).c_str(), stdout);
        return 0;
    }
    // Bad options exit with 2 after printing the usage text; help exits with 0 before the app is
    // started.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zorvel: %s\n%s", parsed.error.c_str(), host::usage(program).c_str());
        return 2;
    }
    auto app = zorvel::startApplication();
    if (!parsed.options.headless && host::displayAvailable()) {
        // runWindowed returns an exit status when it ran a window. An empty result falls through
        // to the headless run, which uses the same app that is already started.
        if (auto status = host::runWindowed(parsed.options)) return *status;
        std::fprintf(stderr, "zorvel: no window could be opened; running headless\n");
    }
    return runHeadless(parsed.options, *app);
}
