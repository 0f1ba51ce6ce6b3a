/*
 * Maps a fixed table of display names to filter names and searches it in order; the filter objects
 * themselves come from the image-filter library by name.
 */
#include "camera/KTPhotoFilters.h"

#include <cstdio>

const std::vector<std::pair<std::string, std::string>>& KTPhotoFilters::filters() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"美颜", "KTHighPassSkinSmoothingFilter"}, {"铬黄", "CIPhotoEffectChrome"},
        {"怀旧", "CIPhotoEffectInstant"},          {"黑白", "CIPhotoEffectNoir"},
        {"岁月", "CIPhotoEffectTransfer"},
    };
    return table;
}

std::vector<std::string> KTPhotoFilters::filterDisplayNames() {
    // With "无" at index 0, display name i matches table row i − 1.
    std::vector<std::string> names{"无"};
    for (const auto& [display, filter] : filters()) names.push_back(display);
    return names;
}

std::shared_ptr<const av::ImageFilter> KTPhotoFilters::filterForDisplayName(
    const std::string& name) {
    for (const auto& [display, filter] : filters())
        if (display == name) return av::ImageFilter::named(filter);
    return nullptr;
}

void KTPhotoFilters::logAllBuiltInFilter() {
    std::string line;
    // The last name is also followed by ", "; an empty list gives a lone newline.
    for (const auto& name : av::ImageFilter::filterNames()) line += name + ", ";
    line += '\n';
    std::fputs(line.c_str(), stderr);
}
