/*
 * Gives a tab root its title, a list filling its view and a scroll back to the list's top for the
 * tab's index.
 */
#include "feed/ZVTabRootPlaceholder.h"

#include "feed/ZVScrollToTop.h"

ZVTabRootPlaceholder::ZVTabRootPlaceholder(std::string title, std::size_t tabIndex) {
    setTitle(std::move(title));
    // The token lives with the screen, so the handler never outlives it.
    scrollToTop_ = observeScrollToTop(tabIndex, [this] {
        // Does nothing before viewDidLoad. The offset, minus the left and top insets, shows the
        // content's top-left corner just inside the insets.
        if (list_)
            list_->setContentOffset({-list_->contentInset().left, -list_->contentInset().top},
                                    true);
    });
}

void ZVTabRootPlaceholder::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    list_ = std::make_shared<ui::ScrollView>(view()->bounds());
    list_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(list_);
}
