#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ZVPostModel;

// The row of a post of a kind this version does not know: a thin empty row
// that keeps its post. It neither follows the manager nor broadcasts.
class ZVPostCellUnknown : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "PostCellUnknown";

    ZVPostCellUnknown(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    static double getCellHeight() { return 5; }

    void setPostModel(std::shared_ptr<ZVPostModel> post) { postModel_ = std::move(post); }
    const std::shared_ptr<ZVPostModel>& postModel() const { return postModel_; }

  private:
    std::shared_ptr<ZVPostModel> postModel_;
};
