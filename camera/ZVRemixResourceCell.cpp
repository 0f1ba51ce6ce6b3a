/*
 * Builds and lays out a catalogue tile: a bordered, rounded 64-point square holding the effect's
 * picture at its own size, centred, with the name below. setupViews runs once from the
 * constructor. updateCellByDict fills the picture and name from a JSON entry and records whether
 * selection should recolour the square. setSelected then switches between the grey-on-white and
 * dark-on-yellow looks, but only for tiles that asked for it. layoutSubviews reads the content
 * view's frame on each pass, so the square stays centred in a tile of any width.
 */
#include "camera/ZVRemixResourceCell.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kIconSide = 64;
constexpr double kLabelGap = 9;

void paint(ui::View& icon, const char* border, const char* background) {
    icon.layer()->setBorderColor(colorWithHexColorString(border, 1));
    icon.setBackgroundColor(colorWithHexColorString(background, 1));
}

// Gives the entry's string under key, or an empty string when the key is missing or holds a
// non-string, so a malformed entry shows a blank name instead of throwing.
std::string text(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Named images come with artwork or a listed size; any other name gives none.
bool hasImage(const std::string& name) {
    if (name.empty()) return false;
    const foundation::BundleImage info = foundation::Bundle::main().imageInfo(name);
    return info.file || info.listed;
}

}  // namespace

ZVRemixResourceCell::ZVRemixResourceCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    setupViews();
}

void ZVRemixResourceCell::setupViews() {
    viewIcon_ = std::make_shared<ui::View>(gfx::Rect{0, 0, kIconSide, kIconSide});
    viewIcon_->layer()->setBorderWidth(4);
    viewIcon_->layer()->setCornerRadius(15);
    paint(*viewIcon_, "d7d7d7", "ffffff");
    addSubview(viewIcon_);

    imageViewIcon_ = std::make_shared<ui::ImageView>();
    viewIcon_->addSubview(imageViewIcon_);

    label_ = std::make_shared<ui::Label>();
    label_->setFont(gfx::Font::systemFont(13));
    label_->setTextColor(colorWithHexColorString("434343", 1));
    // Placeholder text until updateCellByDict sets the entry's name.
    label_->setText("笑声");
    addSubview(label_);
    setNeedsLayout();
}

void ZVRemixResourceCell::updateCellByDict(const nlohmann::json& entry, bool needSelected) {
    label_->setText(text(entry, "name"));
    const std::string image = text(entry, "image");
    // The picture is also cleared for names with no image, so a reused tile drops the previous
    // entry's picture.
    imageViewIcon_->setImage(hasImage(image) ? gfx::Image::named(image) : nullptr);
    needSelected_ = needSelected;
    setNeedsLayout();
}

void ZVRemixResourceCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    // Tiles without needSelected keep the resting look, though the base class still records the
    // selection.
    if (!needSelected_) return;
    if (selected)
        paint(*viewIcon_, "181818", "fff100");
    else
        paint(*viewIcon_, "d7d7d7", "ffffff");
}

void ZVRemixResourceCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect content = contentView()->frame();
    // The square sits at the top of the content, centred across it; a content 64 wide with midX 32
    // puts it at x 0.
    viewIcon_->setFrame({content.midX() - kIconSide / 2, content.minY(), kIconSide, kIconSide});
    const gfx::Size picture =
        imageViewIcon_->image() ? imageViewIcon_->image()->size() : gfx::Size{};
    // A 40 × 40 image sits at (12, 12) inside the square; with no image the frame is empty at (32,
    // 32).
    imageViewIcon_->setFrame({(kIconSide - picture.width) / 2, (kIconSide - picture.height) / 2,
                              picture.width, picture.height});
    // No width limit: a long name runs past the tile's sides.
    const gfx::Size name = label_->sizeThatFits({1000, 100});
    label_->setFrame({content.midX() - name.width / 2, viewIcon_->frame().maxY() + kLabelGap,
                      name.width, name.height});
}
