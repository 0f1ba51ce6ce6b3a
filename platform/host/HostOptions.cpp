/*
 * Reads the host's command-line arguments into HostOptions and stops at the first problem, leaving
 * a message in error. Numbers go through a strict parser that refuses trailing text and non-finite
 * values. It also reports whether the environment names a desktop display.
 */
#include "platform/host/HostOptions.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace host {

namespace {

std::optional<double> number(const std::string& text) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        // The whole text must be used: "2s" stops with used == 1 and is refused; "inf" and "nan"
        // parse but are not finite.
        if (used != text.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

bool set(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset.
    return v && *v;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "--name=value" and "--name value" alike.
        std::string name = arg, value;
        bool inlineValue = false;
        // Only arguments starting with "--" split at the first '=', so "-h=x" stays whole and ends
        // as an unknown option.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                out.error = name + " needs a value";
                return false;
            }
            // Takes the next argument even when it looks like an option: "--scale --headless"
            // fails as a number, not as a missing value.
            value = args[++i];
            return true;
        };
        // A flag given "=value" falls through to the unknown-option error, which shows the whole
        // argument.
        if (name == "--headless" && !inlineValue) {
            out.options.headless = true;
        } else if ((name == "--help" || name == "-h") && !inlineValue) {
            out.help = true;
        } else if (name == "--screenshot-dir") {
            if (!takeValue()) return out;
            if (value.empty()) {
                out.error = "--screenshot-dir needs a folder";
                return out;
            }
            out.options.screenshotDir = value;
        } else if (name == "--run-seconds" || name == "--scale") {
            if (!takeValue()) return out;
            auto v = number(value);
            // For example "--scale 5" gives "--scale takes a number from 0 to 4"; the run time is
            // capped at 86400 seconds.
            const double limit = name == "--scale" ? 4 : 24 * 3600;
            if (!v || *v < 0 || *v > limit) {
                out.error = name + " takes a number from 0 to " + std::to_string(int(limit));
                return out;
            }
            (name == "--scale" ? out.options.scale : out.options.runSeconds) = *v;
        } else {
            out.error = "unknown option " + arg;
            return out;
        }
    }
    return out;
}

std::string usage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--screenshot-dir DIR] [--run-seconds N] [--scale S]\n"
           "  Opens the app in a window; without a display (or with --headless) runs it for\n"
           "  N seconds (default 2) and writes screenshots to DIR (default out).\n";
}

bool displayAvailable() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace host
