#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

class ZVTitleItem;
class ZVRemixItem;

// A shadow under a subtitle's glyphs: moved by the offset, blurred over
// about blurRadius points.
struct ZVTextShadow {
    gfx::Size offset;
    double blurRadius = 0;
    gfx::Color color = gfx::Color::black();
};

// A subtitle's overlay: the styled text, outlined in the style's outline
// colour, inside a dashed yellow frame (the layer named "border") that the
// remix shows only while editing and an export leaves out.
class ZVTitleItemView : public ui::Label {
  public:
    explicit ZVTitleItemView(const std::shared_ptr<ZVTitleItem>& item);

    // A ZVTitleItem, held weakly.
    std::shared_ptr<ZVRemixItem> remixItem() const;
    const std::shared_ptr<ui::Button>& buttonDelete() const { return buttonDelete_; }
    const std::shared_ptr<ui::ShapeLayer>& border() const { return border_; }
    const std::optional<ZVTextShadow>& textShadow() const { return textShadow_; }
    void setTextShadow(std::optional<ZVTextShadow> shadow);

    void layoutSubviews() override;
    // The outline first (stroked), then the text filled over it.
    void drawTextInRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    void setupBorderView();

    std::weak_ptr<ZVTitleItem> remixItem_;
    std::shared_ptr<ui::Button> buttonDelete_;
    std::shared_ptr<ui::ShapeLayer> border_;
    std::optional<ZVTextShadow> textShadow_;
};
