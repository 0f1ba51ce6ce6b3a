#pragma once

#include <memory>
#include <optional>
#include <string>

#include "camera/ZVRemixItem.h"

class ZVTitleConfigItem;

// A subtitle (type 12); its times are set by whoever places it.
class ZVTitleItem : public ZVResourceItem {
  public:
    ZVTitleItem() { setType(ZVRemixItemTypeTitle); }

    static std::shared_ptr<ZVTitleItem> initWithTitle(std::optional<std::string> title,
                                                      std::shared_ptr<ZVTitleConfigItem> config);

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::shared_ptr<ZVTitleConfigItem>& config() const { return config_; }
    void setConfig(std::shared_ptr<ZVTitleConfigItem> config) { config_ = std::move(config); }

  private:
    std::optional<std::string> title_;
    std::shared_ptr<ZVTitleConfigItem> config_;
};
