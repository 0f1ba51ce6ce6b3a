#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom, System };

// A control with a title, an image and a background image for each state.
// A state without its own value shows the normal state's (the platform's
// fallback): so the selected-and-highlighted look must be set on its own.
// The title shows in titleLabel() and the image in imageView(), laid out
// within the content insets by the content alignment; the title and image
// insets then shift each one.
class Button : public Control {
  public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    // A custom button.
    Button();
    explicit Button(const gfx::Rect& frame, ButtonType type = ButtonType::Custom);

    ButtonType buttonType() const { return type_; }

    // ---- Per-state values (state: ControlState bits)
    void setTitle(std::optional<std::string> title, unsigned state = ControlState::Normal);
    void setAttributedTitle(std::optional<gfx::AttributedString> title,
                            unsigned state = ControlState::Normal);
    void setTitleColor(std::optional<gfx::Color> color, unsigned state = ControlState::Normal);
    void setTitleShadowColor(std::optional<gfx::Color> color,
                             unsigned state = ControlState::Normal);
    void setImage(gfx::ImagePtr image, unsigned state = ControlState::Normal);
    void setBackgroundImage(gfx::ImagePtr image, unsigned state = ControlState::Normal);

    // The value for the state, else the normal state's.
    std::optional<std::string> titleForState(unsigned state) const;
    std::optional<gfx::AttributedString> attributedTitleForState(unsigned state) const;
    gfx::Color titleColorForState(unsigned state) const;
    std::optional<gfx::Color> titleShadowColorForState(unsigned state) const;
    gfx::ImagePtr imageForState(unsigned state) const;
    gfx::ImagePtr backgroundImageForState(unsigned state) const;

    // For the current state.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::optional<gfx::AttributedString> currentAttributedTitle() const {
        return attributedTitleForState(state());
    }
    gfx::Color currentTitleColor() const { return titleColorForState(state()); }
    gfx::ImagePtr currentImage() const { return imageForState(state()); }
    gfx::ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label and image view the button lays out; set fonts, shadow offsets
    // and content modes on them.
    const std::shared_ptr<Label>& titleLabel();
    const std::shared_ptr<ImageView>& imageView();

    // ---- Geometry
    gfx::EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(gfx::EdgeInsets insets);
    gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(gfx::EdgeInsets insets);
    gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(gfx::EdgeInsets insets);

    virtual gfx::Rect backgroundRectForBounds(const gfx::Rect& bounds) const { return bounds; }
    virtual gfx::Rect contentRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const;
    virtual gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const;

    // A darker image while highlighted and a lighter one while disabled, when
    // no image is set for that state.
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on);
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on);

    // A margin around the bounds that also takes touches (small buttons with
    // enlarged touch areas); none: the bounds alone.
    const std::optional<gfx::EdgeInsets>& touchAreaOutsets() const { return outsets_; }
    void setTouchAreaOutsets(std::optional<gfx::EdgeInsets> outsets) { outsets_ = outsets; }
    bool pointInside(gfx::Point point, const Event* event) const override;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    // Image and title side by side plus the content insets.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    // A title without its own colour takes the tint, which a later tint on
    // the button or an ancestor, or a move under another ancestor, changes.
    void didMoveToSuperview() override;
    void tintColorDidChange() override;
    std::string accessibilityText() const override;

  private:
    struct StateValues {
        std::optional<std::string> title;
        std::optional<gfx::AttributedString> attributedTitle;
        std::optional<gfx::Color> titleColor;
        std::optional<gfx::Color> titleShadowColor;
        gfx::ImagePtr image;
        gfx::ImagePtr backgroundImage;
    };
    struct Adjusted {
        gfx::ImagePtr source;
        gfx::ImagePtr image;
        bool darker = false;
    };
    template <class T>
    T pick(unsigned state, T StateValues::*field) const;
    // The image drawn for the current state, darkened or lightened as it adjusts.
    gfx::ImagePtr shownImage(gfx::ImagePtr StateValues::*field, Adjusted& cache) const;
    struct Placement {
        gfx::Rect image, title;
    };
    Placement place(const gfx::Rect& contentRect) const;
    gfx::Size titleSize(double maxWidth) const;
    bool hasTitle() const;
    void update();
    void attachParts();

    ButtonType type_ = ButtonType::Custom;
    std::map<unsigned, StateValues> values_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    gfx::EdgeInsets contentInsets_;
    gfx::EdgeInsets titleInsets_;
    gfx::EdgeInsets imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    std::optional<gfx::EdgeInsets> outsets_;
    mutable Adjusted imageCache_;
    mutable Adjusted backgroundCache_;
};

}  // namespace ui
