#include "camera/ZVTitleItem.h"

#include "camera/ZVTitleConfigItem.h"

std::shared_ptr<ZVTitleItem> ZVTitleItem::initWithTitle(std::optional<std::string> title,
                                                        std::shared_ptr<ZVTitleConfigItem> config) {
    auto item = std::make_shared<ZVTitleItem>();
    item->setType(ZVRemixItemTypeTitle);
    item->title_ = std::move(title);
    item->config_ = std::move(config);
    return item;
}
