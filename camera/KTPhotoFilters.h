#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/av/ImageFilter.h"

// The filter camera's named looks. A filter is immutable, so one object
// serves every holder. Any thread.
class KTPhotoFilters {
  public:
    // Display name → filter name, in a fixed order.
    static const std::vector<std::pair<std::string, std::string>>& filters();
    // "无" (no filter) first, then the table's display names.
    static std::vector<std::string> filterDisplayNames();
    // No filter: frames go as they come.
    static std::shared_ptr<const av::ImageFilter> defaultFilter() { return nullptr; }
    // None for "无", for names the table lacks and for filter names nothing
    // provides (the skin smoothing of "美颜").
    static std::shared_ptr<const av::ImageFilter> filterForDisplayName(const std::string& name);
    // One line on the standard error with every provided filter name, each
    // followed by ", ".
    static void logAllBuiltInFilter();
};
