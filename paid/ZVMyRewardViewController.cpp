/*
 * Lists the rewards the signed-in user published, through hooks the paging base class calls on
 * this subclass. listUid hands over the user id read at construction, registerRows registers the
 * card cell, tableBuilt adds the empty-state picture and line, and firstPageApplied shows them
 * only when the first page brings no records. The empty-state views exist only after tableBuilt,
 * so firstPageApplied relies on the base calling tableBuilt first.
 */
#include "paid/ZVMyRewardViewController.h"

#include "account/AccountManager.h"
#include "paid/ZVMyRewardCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

// With nobody signed in, uid_ is 0, and listUid passes it to the list as it is.
ZVMyRewardViewController::ZVMyRewardViewController()
    : uid_(AccountManager::sharedAccountManager().currentUserid().value_or(0)) {}

void ZVMyRewardViewController::viewDidLoad() {
    setTitle("我发起的悬赏");
    ZVRewardPagingViewController::viewDidLoad();
}

void ZVMyRewardViewController::tableBuilt() {
    imageViewNull_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_null"));
    imageViewNull_->setHidden(true);
    labelNull_ = std::make_shared<ui::Label>();
    labelNull_->setText("拟个题让勇士揭榜？");
    labelNull_->setFont(gfx::Font::systemFont(15));
    labelNull_->setTextColor(colorWithHexColorString("888888", 1));
    labelNull_->sizeToFit();
    labelNull_->setHidden(true);
    const auto bounds = view()->bounds();
    const auto picture = imageViewNull_->frame().size;
    // Centred 10 right of the middle and 50 above it; e.g. 375×600 bounds and a 100×80 picture
    // give origin (147.5, 210).
    imageViewNull_->setFrame({bounds.midX() + 10 - picture.width / 2,
                              bounds.midY() - 50 - picture.height / 2, picture.width,
                              picture.height});
    const auto text = labelNull_->frame().size;
    // The label is centred horizontally, 15 below the picture's bottom edge.
    labelNull_->setFrame({bounds.midX() - text.width / 2, imageViewNull_->frame().maxY() + 15,
                          text.width, text.height});
    view()->addSubview(imageViewNull_);
    view()->addSubview(labelNull_);
}

void ZVMyRewardViewController::registerRows(ui::TableView& tableView) {
    tableView.registerClass<ZVMyRewardCell>(ZVRewardCardCell::kReuseIdentifier);
}

void ZVMyRewardViewController::firstPageApplied() {
    // Only the first page toggles the empty state; later pages leave both views as they are.
    const bool empty = data().empty();
    imageViewNull_->setHidden(!empty);
    labelNull_->setHidden(!empty);
}
