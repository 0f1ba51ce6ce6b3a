/*
 * Helpers that the paged list screens share: a hidden empty-list image laid over the table, and
 * the footer's state after a first page.
 */
#include "paid/ZVPagedListViews.h"

#include "platform/ui/ImageView.h"

std::shared_ptr<ui::ImageView> ZVPagedListViews::addNullImage(ui::TableView& table) {
    auto image = std::make_shared<ui::ImageView>(gfx::Image::named("membership_null"));
    const auto b = table.bounds();
    // E.g. table bounds of 375×600 put the image's centre at (187.5, 250).
    image->setCenter({b.midX(), b.midY() - 50});
    image->setAutoresizingMask(
        ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
        ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    image->setHidden(true);
    table.addSubview(image);
    return image;
}

void ZVPagedListViews::endFirstPage(ZVRefreshFooter& footer, bool hasMore) {
    if (hasMore)
        footer.resetNoMoreData();
    else
        footer.endRefreshingWithNoMoreData();
}
