/*
 * Checks the list of look display names and which provided image filter each name maps to. Also
 * checks that the log call prints every provided filter name on one stderr line.
 */
#include "camera/KTPhotoFilters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(KTPhotoFiltersTest, DisplayNamesStartWithNoFilterAndNameTheLooks) {
    const auto names = KTPhotoFilters::filterDisplayNames();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.front(), "无");
    // The test does not fix the order of the five looks after "无", so both lists are sorted before
    // comparing.
    auto rest = std::vector<std::string>(names.begin() + 1, names.end());
    std::sort(rest.begin(), rest.end());
    std::vector<std::string> looks{"美颜", "铬黄", "怀旧", "黑白", "岁月"};
    std::sort(looks.begin(), looks.end());
    EXPECT_EQ(rest, looks);
    EXPECT_EQ(KTPhotoFilters::defaultFilter(), nullptr);

    struct Case {
        std::string display, filter;  // empty: no filter
    };
    // The empty name and an unknown name both map to no filter, just as "无" does.
    const Case cases[] = {
        {"无", ""},
        {"美颜", ""},  // nothing provides the skin smoothing
        {"铬黄", "CIPhotoEffectChrome"},
        {"怀旧", "CIPhotoEffectInstant"},
        {"黑白", "CIPhotoEffectNoir"},
        {"岁月", "CIPhotoEffectTransfer"},
        {"", ""},
        {"彩虹", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        const auto filter = KTPhotoFilters::filterForDisplayName(c.display);
        // An empty expected name stands for a null filter.
        EXPECT_EQ(filter ? filter->name() : "", c.filter);
    }
}

TEST(KTPhotoFiltersTest, LogListsEveryProvidedFilterOnOneLine) {
    std::string expected;
    // Every name, the last included, is followed by ", ", and the log ends with one newline.
    for (const auto& name : av::ImageFilter::filterNames()) expected += name + ", ";
    testing::internal::CaptureStderr();
    KTPhotoFilters::logAllBuiltInFilter();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected + "\n");
    // Requires the Noir effect to be present, so an empty filter list cannot pass the comparison
    // trivially.
    EXPECT_NE(expected.find("CIPhotoEffectNoir, "), std::string::npos);
}

}  // namespace
