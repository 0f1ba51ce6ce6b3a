#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ZVPostModel;

// The row of a forwarded post. It keeps the post it stands for and draws no
// views of its own, so it takes no height in a table.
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
