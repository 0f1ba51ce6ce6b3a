#pragma once

#include <string>

#include "platform/av/AssetsLibrary.h"
#include "platform/ui/TableViewCell.h"

// One album of the drop-down: poster, display name and count; the check
// mark shows only while the row is selected (the current album).
class QamuGroupViewCell : public ui::TableViewCell {
  public:
    QamuGroupViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    // "Camera Roll" → "相机胶卷", "My Photo Stream" → "我的照片流", others as they are.
    static std::string transformGroupName(const std::string& name);

    void applyData(const av::AssetsGroupPtr& group);
    void setSelected(bool selected, bool animated = false) override;
    const av::AssetsGroupPtr& assetsGroup() const { return assetsGroup_; }

  private:
    av::AssetsGroupPtr assetsGroup_;
};
