/*
 * Checks the host's command-line parsing and display detection. The first table feeds argument
 * lists to host::parseOptions and compares the parsed flags. The second table lists inputs that
 * must each produce a non-empty error. The third sets DISPLAY and WAYLAND_DISPLAY through
 * ScopedEnv before asking host::displayAvailable.
 */
#include <gtest/gtest.h>

#include "platform/host/HostOptions.h"
#include "tests/foundation/ScopedEnv.h"

namespace {

TEST(HostOptionsTest, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        bool headless;
        std::string dir;
        double seconds;
        double scale;
    };
    // The empty row pins the defaults the other rows fall back to: not headless, screenshots in
    // "out", two seconds, scale 0. The last row shows that both "--name=value" and "--name value"
    // are accepted, and that a value may hold a space.
    const Case cases[] = {
        {{}, false, "out", 2, 0},
        {{"--headless"}, true, "out", 2, 0},
        {{"--headless", "--screenshot-dir", "/tmp/shots", "--run-seconds", "1"},
         true,
         "/tmp/shots",
         1,
         0},
        {{"--screenshot-dir=a b", "--run-seconds=0.5", "--scale", "1.5"}, false, "a b", 0.5, 1.5},
    };
    for (const auto& c : cases) {
        const auto parsed = host::parseOptions(c.args);
        // Only the first argument names the row in a failure, so rows sharing a first argument
        // would read alike; "(none)" labels the empty row.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        EXPECT_EQ(parsed.error, "");
        EXPECT_FALSE(parsed.help);
        EXPECT_EQ(parsed.options.headless, c.headless);
        EXPECT_EQ(parsed.options.screenshotDir, c.dir);
        // Exact comparison of doubles holds here because every expected value (0, 0.5, 1, 1.5, 2)
        // is exactly representable.
        EXPECT_EQ(parsed.options.runSeconds, c.seconds);
        EXPECT_EQ(parsed.options.scale, c.scale);
    }
    // "--help" is checked apart from the table, which expects help to be false in every row.
    EXPECT_TRUE(host::parseOptions({"--help"}).help);
}

TEST(HostOptionsTest, RefusesWhatItDoesNotUnderstand) {
    // Each entry must be refused: a flag missing its value, a value that is not a number,
    // negative, huge or not-a-number, a scale too large, an empty directory, an unknown flag, a
    // value on a flag that takes none, and a bare word.
    const std::vector<std::vector<std::string>> bad = {
        {"--run-seconds"},
        {"--run-seconds", "soon"},
        {"--run-seconds", "-1"},
        {"--run-seconds", "1e9"},
        {"--run-seconds", "nan"},
        {"--scale", "9"},
        {"--screenshot-dir"},
        {"--screenshot-dir="},
        {"--verbose"},
        {"--headless=yes"},
        {"out"},
    };
    for (const auto& args : bad) {
        std::string line;
        // The joined arguments only name the failing entry; the trailing space is harmless.
        for (auto& a : args) line += a + " ";
        EXPECT_NE(host::parseOptions(args).error, "") << line;
    }
}

TEST(HostOptionsTest, ADisplayIsThereWhenEitherVariableIsSet) {
    struct Case {
        std::optional<std::string> x11, wayland;
        bool available;
    };
    // An empty string counts as no display, so only a non-empty value in either variable makes one
    // available; std::nullopt stands for the variable being absent.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {"", "", false},
        {":0", std::nullopt, true},
        {std::nullopt, "wayland-0", true},
    };
    for (const auto& c : cases) {
        ScopedEnv x11("DISPLAY", c.x11);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(host::displayAvailable(), c.available)
            << c.x11.value_or("-") << c.wayland.value_or("-");
    }
}

}  // namespace
