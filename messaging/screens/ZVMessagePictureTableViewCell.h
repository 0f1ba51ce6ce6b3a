#pragma once

#include <memory>
#include <optional>
#include <string>

#include "messaging/screens/ZVMessageReplyableCell.h"
#include "platform/ui/ImageView.h"

// One picture in a fixed 133 × 160 frame under the picture bubble, with a
// caption strip for a message's text and a mark on pictures sent privately
// rather than as an event. Also the picture reply rows of the event detail.
class ZVMessagePictureTableViewCell : public ZVMessageReplyableCell {
  public:
    static constexpr const char* kReuseIdentifier = "PictureCell";
    static constexpr const char* kReplyReuseIdentifier = "publishDetailPictureCellReuseIdentifier";

    explicit ZVMessagePictureTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    void setMessage(const std::shared_ptr<ZVMessage>& message,
                    const std::optional<std::string>& resourceUrl);
    void updateCellWithReplyModel(const ZVReplyModel& reply);

    static double getCellHeight() { return 179; }
    static double getCellHeightForMessageCellType(int messageCellType) {
        return messageCellType == Reply ? 196 : 179;
    }

    // Broadcasts OnMessageOpenPicture: the remote picture for the other
    // party's, the local file of an own picture while it exists.
    void onClickMessage();
    // Also cancels the running picture download, so a late picture never
    // lands in the reused row.
    void prepareForReuse() override;

    const std::optional<std::string>& resourceUrl() const { return resourceUrl_; }
    const std::optional<std::string>& resourcePath() const { return resourcePath_; }
    const std::optional<std::string>& content() const { return content_; }
    const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
    const std::shared_ptr<ui::View>& contentBackgroundView() const {
        return contentBackgroundView_;
    }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ui::ImageView>& imagePrivateIcon() const { return imagePrivateIcon_; }

  private:
    void updateByMessage();
    bool hasLocalFile() const;

    std::optional<std::string> resourceUrl_;
    std::optional<std::string> resourcePath_;
    std::optional<std::string> content_;
    std::shared_ptr<ui::ImageView> pictureView_;
    std::shared_ptr<ui::View> contentBackgroundView_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::ImageView> imagePrivateIcon_;
    kits::ImageLoadTarget pictureLoad_;
};
