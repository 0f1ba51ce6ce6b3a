/*
 * Shows one album row in the drop-down: poster image, display name, asset count, and a check image
 * in the accessory view that is visible only while the row is selected. applyData fills all of
 * these from one album, and setSelected keeps the accessory in step with the selection.
 */
#include "publish/picker/QamuGroupViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "publish/picker/QamuAppearanceConfig.h"
#include "publish/picker/UIImage+QamuExtension.h"

namespace {

constexpr double kPosterHeight = 79;

}  // namespace

// The requested style is ignored. Every cell uses the subtitle style, so the count sits under the
// name.
QamuGroupViewCell::QamuGroupViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
    textLabel()->setFont(QamuHelvetica(17));
    detailTextLabel()->setFont(QamuHelvetica(11));
    setAccessoryView(std::make_shared<ui::ImageView>(
        Qamu_imageNamed(QamuAppearanceConfig::sharedConfig().assetsGroupSelectedImageName())));
    accessoryView()->setHidden(true);
    // With no selected background and no selection style, selection shows only through the
    // accessory.
    setSelectedBackgroundView(nullptr);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::string QamuGroupViewCell::transformGroupName(const std::string& name) {
    if (name == "Camera Roll") return "相机胶卷";
    if (name == "My Photo Stream") return "我的照片流";
    return name;
}

void QamuGroupViewCell::applyData(const av::AssetsGroupPtr& group) {
    assetsGroup_ = group;
    if (!group) return;
    // The poster shows 79 points tall whatever its pixels.
    auto poster = group->posterImage();
    // Example: a poster 158 pixels tall gets scale 158 / 79 = 2 and lays out 79 points tall. A
    // poster with no pixel height keeps its scale, so the scale is never 0.
    if (poster && poster->pixelHeight() > 0)
        poster = poster->withScale(poster->pixelHeight() / kPosterHeight);
    imageView()->setImage(poster);
    textLabel()->setText(transformGroupName(group->name()));
    detailTextLabel()->setText(std::to_string(group->numberOfAssets()));
    setNeedsLayout();
}

void QamuGroupViewCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (accessoryView()) accessoryView()->setHidden(!selected);
}
