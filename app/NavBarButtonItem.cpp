/*
 * Wraps a custom platform button whose background images, frame and content insets follow an item
 * type, and whose title, image, font and colours are set for every state the item uses. The
 * factories create the item, fill in a title or image, and attach the action last. setItemType
 * sizes the button from its normal background, so a later type change resizes it as well.
 */
#include "app/NavBarButtonItem.h"

#include "platform/graphics/Image.h"

namespace {

constexpr unsigned kAllStates[] = {ui::ControlState::Normal, ui::ControlState::Highlighted,
                                   ui::ControlState::Selected};
constexpr const char* kPlainBackground = "navigation_bt_bg.png";
constexpr const char* kBackArrow = "arrowback.png";
constexpr const char* kBackArrowHover = "arrowback_hover.png";

}  // namespace

NavBarButtonItem::NavBarButtonItem(std::int32_t type)
    : button_(ui::Button::buttonWithType(ui::ButtonType::Custom)) {
    // The fixed tag lets CustomBarButtonItem::setRightItemButtonEnable find this button again
    // inside a bar item's custom view.
    button_->setTag(kButtonTag);
    // The type is set first: it picks the background and sizes the frame before any title or font
    // is applied.
    setItemType(type);
    setFont(gfx::Font::systemFont(16));
    setNormalColor(gfx::Color::whiteColor());
    setSelectedColor(gfx::Color::white(0.7, 1));
}

NavBarButtonItem::~NavBarButtonItem() = default;

namespace {

std::shared_ptr<NavBarButtonItem> makeItem(std::int32_t type, NavBarButtonItem::Action action,
                                           const std::function<void(NavBarButtonItem&)>& fill) {
    auto item = std::make_shared<NavBarButtonItem>(type);
    fill(*item);
    item->setTarget(std::move(action));
    return item;
}

}  // namespace

std::shared_ptr<NavBarButtonItem> NavBarButtonItem::defauleItemWithTarget(
    Action action, const std::string& title) {
    return makeItem(0, std::move(action), [&](NavBarButtonItem& i) { i.setTitle(title); });
}

std::shared_ptr<NavBarButtonItem> NavBarButtonItem::defauleItemWithImage(Action action,
                                                                         const std::string& image) {
    return makeItem(0, std::move(action), [&](NavBarButtonItem& i) { i.setImage(image); });
}

std::shared_ptr<NavBarButtonItem> NavBarButtonItem::backItemWithTarget(Action action,
                                                                       const std::string& title) {
    return makeItem(1, std::move(action), [&](NavBarButtonItem& i) { i.setTitle(title); });
}

void NavBarButtonItem::setBackgrounds(const char* normal, const char* highlighted) {
    // A null name clears the image for that state instead of loading one.
    auto normalImage = normal ? gfx::Image::named(normal) : nullptr;
    auto highlightedImage = highlighted ? gfx::Image::named(highlighted) : nullptr;
    button_->setBackgroundImage(normalImage, ui::ControlState::Normal);
    button_->setBackgroundImage(highlightedImage, ui::ControlState::Highlighted);
    // Selected shares the highlighted image, so a selected button looks pressed.
    button_->setBackgroundImage(highlightedImage, ui::ControlState::Selected);
}

void NavBarButtonItem::setItemType(std::int32_t type) {
    itemType_ = type;
    if (type == 0)
        setBackgrounds(kPlainBackground, kPlainBackground);
    else if (type == 1)
        setBackgrounds(kBackArrow, kBackArrowHover);
    else
        setBackgrounds(nullptr, nullptr);
    // The frame takes the normal background's size. With no background (any type other than 0 or
    // 1) it becomes 0 × 0 at the origin.
    const auto background = button_->backgroundImageForState(ui::ControlState::Normal);
    const gfx::Size size = background ? background->size() : gfx::Size{};
    button_->setFrame({0, 0, size.width, size.height});
    titleOffsetWithType();
}

void NavBarButtonItem::titleOffsetWithType() {
    // Other types keep whatever content insets the button already has.
    if (itemType_ == 0 || itemType_ == 1) button_->setContentEdgeInsets({0, 0, 0, 0});
}

void NavBarButtonItem::setTitle(const std::string& title) {
    title_ = title;
    // The same title goes to normal, highlighted and selected, so it does not change when pressed.
    for (unsigned state : kAllStates) button_->setTitle(title, state);
    titleOffsetWithType();
}

void NavBarButtonItem::setImage(const std::string& name) {
    image_ = name;
    auto image = gfx::Image::named(name);
    for (unsigned state : kAllStates) button_->setImage(image, state);
}

void NavBarButtonItem::setFont(const gfx::Font& font) {
    font_ = font;
    button_->titleLabel()->setFont(font);
}

void NavBarButtonItem::setNormalColor(const gfx::Color& color) {
    normalColor_ = color;
    button_->setTitleColor(color, ui::ControlState::Normal);
}

void NavBarButtonItem::setSelectedColor(const gfx::Color& color) {
    selectedColor_ = color;
    button_->setTitleColor(color, ui::ControlState::Highlighted);
    button_->setTitleColor(color, ui::ControlState::Selected);
}

void NavBarButtonItem::setTarget(Action action) {
    // An empty action adds no target. Otherwise the lambda holding the action belongs to the
    // button's target list, not to this item.
    if (!action) return;
    button_->addTarget([action = std::move(action)](ui::Control&) { action(); },
                       ui::ControlEvents::TouchUpInside);
}

// Unlike setItemType, type 1 here puts one arrow in all three states: true gives the hover arrow
// throughout, false the plain arrow throughout, so pressing no longer swaps them. Type 0 looks the
// same whatever the flag.
void NavBarButtonItem::setHighlightedWhileSwitch(bool highlighted) {
    if (itemType_ == 0)
        setBackgrounds(kPlainBackground, kPlainBackground);
    else if (itemType_ == 1)
        setBackgrounds(highlighted ? kBackArrowHover : kBackArrow,
                       highlighted ? kBackArrowHover : kBackArrow);
    else
        setBackgrounds(nullptr, nullptr);
}
