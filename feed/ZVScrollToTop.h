#pragma once

#include <cstddef>
#include <functional>

#include "platform/foundation/NotificationCenter.h"

// "ScrollToTop" {"index": tab index} is posted by the tab shell when the
// selected tab is touched again; a tab's lists scroll back to their top for
// their own index. Holding the token keeps the observation.
inline constexpr const char* kScrollToTopNotification = "ScrollToTop";

[[nodiscard]] foundation::NotificationCenter::Token observeScrollToTop(
    std::size_t tabIndex, std::function<void()> scrollToTop);
