/*
 * Builds the two grid cells of a photo set: one shows a single photo with an optional mark, the
 * other stacks two photos in a column. Each photo view is given either a ready image or a photo
 * model. For a model, an existing local file is used before the URL, and the image is loaded
 * through an ImageLoadTarget that writes into the view through a weak reference. A tap on a photo
 * goes to the cell's weakly held delegate, with the cell's tag as the index. In layoutSubviews
 * each mark is placed from its photo's frame, so the photo frames are set first.
 */
#include "paid/ZVAlbumPhotoCollectionViewCell.h"

#include "feed/ZVPostModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr const char* kMembershipFreeImage = "album_mbfree";
constexpr const char* kPlaceholderImage = "headpic_defult";
constexpr double kMarkInset = 5;

// Aspect fill with clipping crops each photo to its frame. Interaction is turned on so the
// recognizer added by addTap can receive touches.
std::shared_ptr<ui::ImageView> makePhotoView() {
    auto photo = std::make_shared<ui::ImageView>(gfx::Rect{});
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    photo->setUserInteractionEnabled(true);
    return photo;
}

std::shared_ptr<ui::ImageView> makeMembershipIcon() {
    return std::make_shared<ui::ImageView>(gfx::Image::named(kMembershipFreeImage));
}

// The load target outlives no cell, but the view may leave first.
kits::ImageLoadTarget::SetImage setterFor(const std::shared_ptr<ui::ImageView>& view) {
    // When the lock fails the image is dropped. Otherwise it is moved into the view.
    return [weak = std::weak_ptr<ui::ImageView>(view)](gfx::ImagePtr image) {
        if (auto v = weak.lock()) v->setImage(std::move(image));
    };
}

void loadPhoto(kits::ImageLoadTarget& load, const std::shared_ptr<ZVPostPhotoModel>& photo) {
    std::string url;
    if (photo) {
        const std::string path = photo->photoPath.value_or("");
        if (!path.empty() && foundation::FileManager::fileExists(path))
            url = "file://" + path;
        else
            url = photo->photoUrl.value_or("");
    }
    load.setImage(url, gfx::Image::named(kPlaceholderImage), kits::kImageRetryFailed, {}, {});
}

void addTap(ui::View& view, std::function<void()> action) {
    view.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [action = std::move(action)](ui::GestureRecognizer&) { action(); }));
}

// The mark at its own size in the photo's lower left corner.
void placeMark(ui::ImageView& mark, const gfx::Rect& photo) {
    // Example: a 20 × 14 mark on a photo at (0, 0, 100, 100) goes to (5, 81), five points in from
    // the left and bottom edges.
    const gfx::Size size = mark.sizeThatFits({});
    mark.setFrame({photo.minX() + kMarkInset, photo.maxY() - kMarkInset - size.height, size.width,
                   size.height});
}

}  // namespace

ZVAlbumPhotoCollectionViewCell::ZVAlbumPhotoCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame),
      imagePhoto_(makePhotoView()),
      membershipIcon_(makeMembershipIcon()),
      photoLoad_(setterFor(imagePhoto_)) {
    setBackgroundColor(gfx::Color::blue());
    contentView()->addSubview(imagePhoto_);
    contentView()->addSubview(membershipIcon_);
    // The mark stays hidden until setImage or setPhotoModel asks for it.
    membershipIcon_->setHidden(true);
    // The photo view lives inside this cell, so it never outlives it.
    addTap(*imagePhoto_, [this] { clickPhoto(); });
}

void ZVAlbumPhotoCollectionViewCell::setImage(const gfx::ImagePtr& image, bool showMembershipFree) {
    // The pending load is cancelled before the image is set, so a download started by an earlier
    // setPhotoModel is not left to overwrite it.
    photoLoad_.cancelCurrentLoad();
    imagePhoto_->setImage(image);
    showMembershipFree_ = showMembershipFree;
    membershipIcon_->setHidden(!showMembershipFree);
}

void ZVAlbumPhotoCollectionViewCell::setPhotoModel(const std::shared_ptr<ZVPostPhotoModel>& photo,
                                                   bool showMembershipFree) {
    loadPhoto(photoLoad_, photo);
    showMembershipFree_ = showMembershipFree;
    membershipIcon_->setHidden(!showMembershipFree);
}

void ZVAlbumPhotoCollectionViewCell::clickPhoto() {
    // With no live delegate the tap is ignored. The image sent is whatever the view shows now,
    // which may still be the placeholder.
    if (auto d = delegate()) d->onClickPhotoForImage(imagePhoto_->image(), tag());
}

void ZVAlbumPhotoCollectionViewCell::layoutSubviews() {
    // The base layout runs first so contentView() has its final bounds. The mark is placed from
    // the photo frame, so it must come after setFrame.
    ui::CollectionViewCell::layoutSubviews();
    imagePhoto_->setFrame(contentView()->bounds());
    placeMark(*membershipIcon_, imagePhoto_->frame());
}

ZVAlbumDoublePhotoCollectionViewCell::ZVAlbumDoublePhotoCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame),
      imageFirstPhoto_(makePhotoView()),
      imageSecondPhoto_(makePhotoView()),
      firstMembershipIcon_(makeMembershipIcon()),
      secondMembershipIcon_(makeMembershipIcon()),
      firstLoad_(setterFor(imageFirstPhoto_)),
      secondLoad_(setterFor(imageSecondPhoto_)) {
    // Both marks are added visible, and nothing in this class hides them.
    for (const auto& v :
         {imageFirstPhoto_, imageSecondPhoto_, firstMembershipIcon_, secondMembershipIcon_})
        contentView()->addSubview(v);
    addTap(*imageFirstPhoto_, [this] { clickFirstPhoto(); });
    addTap(*imageSecondPhoto_, [this] { clickSecondPhoto(); });
}

void ZVAlbumDoublePhotoCollectionViewCell::setFirstImage(const gfx::ImagePtr& first,
                                                         const gfx::ImagePtr& second) {
    // Both loads are cancelled, so neither download replaces the ready images.
    firstLoad_.cancelCurrentLoad();
    secondLoad_.cancelCurrentLoad();
    imageFirstPhoto_->setImage(first);
    imageSecondPhoto_->setImage(second);
}

void ZVAlbumDoublePhotoCollectionViewCell::setFirstPhotoModel(
    const std::shared_ptr<ZVPostPhotoModel>& first,
    const std::shared_ptr<ZVPostPhotoModel>& second) {
    // A null model gives that view an empty source, so it shows only the placeholder.
    loadPhoto(firstLoad_, first);
    loadPhoto(secondLoad_, second);
}

void ZVAlbumDoublePhotoCollectionViewCell::report(const ui::ImageView& photo, long index) {
    if (auto d = delegate()) d->onClickPhotoForImage(photo.image(), index);
}

void ZVAlbumDoublePhotoCollectionViewCell::clickFirstPhoto() {
    report(*imageFirstPhoto_, tag());
}

void ZVAlbumDoublePhotoCollectionViewCell::clickSecondPhoto() {
    // The lower photo is the next one in the set. With tag 1 it reports 2.
    report(*imageSecondPhoto_, tag() + 1);
}

void ZVAlbumDoublePhotoCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // Example: a content width of 124 gives photos at (0, 0, 124, 124) and (0, 125, 124, 124),
    // with a one-point gap and 249 points in all.
    const double w = contentView()->bounds().width();
    imageFirstPhoto_->setFrame({0, 0, w, w});
    imageSecondPhoto_->setFrame({0, w + 1, w, w});
    placeMark(*firstMembershipIcon_, imageFirstPhoto_->frame());
    placeMark(*secondMembershipIcon_, imageSecondPhoto_->frame());
}
