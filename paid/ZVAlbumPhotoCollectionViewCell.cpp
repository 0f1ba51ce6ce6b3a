#include "paid/ZVAlbumPhotoCollectionViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr const char* kMembershipFreeImage = "album_mbfree";

std::shared_ptr<ui::Button> makePhotoButton() {
    auto button = std::make_shared<ui::Button>(gfx::Rect{});
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Fill);
    button->setAdjustsImageWhenHighlighted(false);
    button->setClipsToBounds(true);
    return button;
}

std::shared_ptr<ui::ImageView> makeMembershipFreeMark() {
    return std::make_shared<ui::ImageView>(gfx::Image::named(kMembershipFreeImage));
}

// The mark sits in the photo's top-left corner.
void placeMark(ui::ImageView& mark, const gfx::Rect& photo) {
    const gfx::Size size = mark.sizeThatFits({});
    mark.setFrame({photo.minX(), photo.minY(), size.width, size.height});
}

}  // namespace

ZVAlbumPhotoCollectionViewCell::ZVAlbumPhotoCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame), photo_(makePhotoButton()), mark_(makeMembershipFreeMark()) {
    contentView()->addSubview(photo_);
    contentView()->addSubview(mark_);
    // The button lives inside this cell, so it never outlives it.
    photo_->addTarget(
        [this](ui::Control&) {
            if (auto d = delegate_.lock()) d->onClickPhotoForImage(image_, tag());
        },
        ui::ControlEvents::TouchUpInside);
}

void ZVAlbumPhotoCollectionViewCell::setImage(const gfx::ImagePtr& image, bool showMembershipFree) {
    image_ = image;
    photo_->setImage(image);
    mark_->setHidden(!showMembershipFree);
}

void ZVAlbumPhotoCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    photo_->setFrame(contentView()->bounds());
    placeMark(*mark_, photo_->frame());
}

ZVAlbumDoublePhotoCollectionViewCell::ZVAlbumDoublePhotoCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame),
      upper_(makePhotoButton()),
      lower_(makePhotoButton()),
      upperMark_(makeMembershipFreeMark()),
      lowerMark_(makeMembershipFreeMark()) {
    for (const auto& v : {upper_, lower_}) contentView()->addSubview(v);
    for (const auto& v : {upperMark_, lowerMark_}) contentView()->addSubview(v);
    upper_->addTarget(
        [this](ui::Control&) {
            if (auto d = delegate_.lock()) d->onClickPhotoForImage(upperImage_, tag());
        },
        ui::ControlEvents::TouchUpInside);
    lower_->addTarget(
        [this](ui::Control&) {
            if (auto d = delegate_.lock()) d->onClickPhotoForImage(lowerImage_, tag() + 1);
        },
        ui::ControlEvents::TouchUpInside);
}

void ZVAlbumDoublePhotoCollectionViewCell::setFirstImage(const gfx::ImagePtr& upper,
                                                         const gfx::ImagePtr& lower) {
    upperImage_ = upper;
    lowerImage_ = lower;
    upper_->setImage(upper);
    lower_->setImage(lower);
}

void ZVAlbumDoublePhotoCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    // Two squares with one point between them.
    const double side = (b.height() - 1) / 2;
    upper_->setFrame({0, 0, b.width(), side});
    lower_->setFrame({0, side + 1, b.width(), side});
    placeMark(*upperMark_, upper_->frame());
    placeMark(*lowerMark_, lower_->frame());
}
