#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"

// Only brackets outside strings count towards the depth.
TEST(JsonTest, NestingBeyondTheLimitIsRefused) {
    const struct {
        const char* text;
        std::size_t maxDepth;
        bool parsed;
    } cases[] = {
        {"[[1]]", 2, true},
        {"[[1]]", 1, false},
        {R"({"a":{"b":1}})", 1, false},
        {R"({"a":[1],"b":{"c":2}})", 2, true},  // siblings do not add up
        {R"(["[[[{{", "\"[[", "]]]]"])", 1, true},
        {"[1", 5, false},  // not JSON at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(!foundation::parseJson(c.text, c.maxDepth).is_discarded(), c.parsed);
    }
}
