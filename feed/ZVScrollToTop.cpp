/*
 * Registers a scroll-to-top handler for one tab index.
 */
#include "feed/ZVScrollToTop.h"

foundation::NotificationCenter::Token observeScrollToTop(std::size_t tabIndex,
                                                         std::function<void()> scrollToTop) {
    return foundation::NotificationCenter::defaultCenter().addObserver(
        kScrollToTopNotification, {},
        [tabIndex, scrollToTop = std::move(scrollToTop)](const foundation::Notification& n) {
            // A notification without "index", or for another tab, is ignored; the index is
            // compared as a signed number.
            if (n.userInfo.contains("index") &&
                n.userInfo.integerValue("index") == static_cast<long long>(tabIndex))
                scrollToTop();
        });
}
