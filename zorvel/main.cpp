// The Zorvel app: starts the application and shows it in a desktop window,
// or headless with screenshots when there is no display.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/HostOptions.h"
#include "zorvel/StartUp.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = argc > 0 ? argv[0] : "zorvel";
    const auto parsed = host::parseOptions(args);
    if (parsed.help) {
        std::fputs(host::usage(program).c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zorvel: %s\n%s", parsed.error.c_str(), host::usage(program).c_str());
        return 2;
    }
    auto window = zorvel::startApplication();
    return host::run(parsed.options);
}
