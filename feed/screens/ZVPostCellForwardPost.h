#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ZVPostModel;

// The row of a forwarded post, never finished: no views and no height, only
// the post it keeps. No table registers it and nothing makes one.
class ZVPostCellForwardPost : public ui::TableViewCell {
  public:
    ZVPostCellForwardPost(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
        : ui::TableViewCell(style, reuseIdentifier) {}

    static double getCellHeight() { return 0; }

    void setPostModel(std::shared_ptr<ZVPostModel> post) { postModel_ = std::move(post); }
    const std::shared_ptr<ZVPostModel>& postModel() const { return postModel_; }

  private:
    std::shared_ptr<ZVPostModel> postModel_;
};
