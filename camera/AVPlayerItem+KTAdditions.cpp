#include "camera/AVPlayerItem+KTAdditions.h"

namespace {

constexpr const char* kResourceViewKey = "resourceView";

}  // namespace

std::shared_ptr<ui::View> resourceView(const av::PlayerItem& item) {
    return std::static_pointer_cast<ui::View>(item.associatedObject(kResourceViewKey));
}

void setResourceView(av::PlayerItem& item, std::shared_ptr<ui::View> view) {
    item.setAssociatedObject(kResourceViewKey, std::move(view));
}

bool hasValidDuration(const av::PlayerItem& item) {
    return item.status() == av::PlayerItem::Status::ReadyToPlay && item.duration().isValid();
}
