#pragma once

#include <memory>
#include <optional>
#include <string>

#include "camera/ZVRemixItem.h"
#include "camera/ZVTitleItemView.h"
#include "platform/graphics/AttributedString.h"

class ZVTitleConfigItem;

// A subtitle (type 12); its times are set by whoever places it.
class ZVTitleItem : public ZVResourceItem {
  public:
    ZVTitleItem() { setType(ZVRemixItemTypeTitle); }

    static std::shared_ptr<ZVTitleItem> initWithTitle(std::optional<std::string> title,
                                                      std::shared_ptr<ZVTitleConfigItem> config);

    // A new overlay (kept as view()): the text in the style, as wide as it
    // measures within the canvas less the screen's side margins, its lower
    // edge kept clear of the canvas's bottom; it fades in and out over the
    // item's span divided by the playback rate. An empty title shows a box
    // four spaces wide.
    std::shared_ptr<ui::View> buildViewWithRate(double rate);
    // The style as text attributes: its font (the bold system font when it
    // names none that exists), colour and line spacing 13.
    gfx::TextAttributes textAttributes() const;
    // Only for a positive shadow radius: a shadow of that blur without offset.
    std::optional<ZVTextShadow> textShadow() const;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::shared_ptr<ZVTitleConfigItem>& config() const { return config_; }
    void setConfig(std::shared_ptr<ZVTitleConfigItem> config) { config_ = std::move(config); }

  private:
    std::optional<std::string> title_;
    std::shared_ptr<ZVTitleConfigItem> config_;
};
