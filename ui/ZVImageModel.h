#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

class ZVMessage;

// An image handed to the image browser: where the full image comes from, what
// to show while it loads, its caption, the event or chat message it belongs
// to and, in the picker, whether it is selected. A plain record, made empty
// and filled field by field.
//
// A non-empty imageUrl always wins ("http://", any case, loads through the
// image cache; any other text is a local image name or path); originalImage
// is shown only without one; imageThumb matters only with imageUrl.
class ZVImageModel {
  public:
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> url) { imageUrl_ = std::move(url); }
    const gfx::ImagePtr& originalImage() const { return originalImage_; }
    void setOriginalImage(gfx::ImagePtr image) { originalImage_ = std::move(image); }
    const gfx::ImagePtr& imageThumb() const { return imageThumb_; }
    void setImageThumb(gfx::ImagePtr image) { imageThumb_ = std::move(image); }
    const std::optional<std::string>& content() const { return content_; }
    void setContent(std::optional<std::string> content) { content_ = std::move(content); }
    // The published event or album photo the image stands for.
    const std::optional<std::int64_t>& eventId() const { return eventId_; }
    void setEventId(std::optional<std::int64_t> eventId) { eventId_ = eventId; }
    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    void setMessage(std::shared_ptr<ZVMessage> message) { message_ = std::move(message); }
    bool isChecked() const { return isChecked_; }
    void setIsChecked(bool checked) { isChecked_ = checked; }
    // The builder's own item, not kept alive by the record: empty once the
    // builder has let it go.
    std::shared_ptr<void> tagObj() const { return tagObj_.lock(); }
    void setTagObj(const std::shared_ptr<void>& object) { tagObj_ = object; }

  private:
    std::optional<std::string> imageUrl_;
    gfx::ImagePtr originalImage_;
    gfx::ImagePtr imageThumb_;
    std::optional<std::string> content_;
    std::optional<std::int64_t> eventId_;
    std::shared_ptr<ZVMessage> message_;
    bool isChecked_ = false;
    std::weak_ptr<void> tagObj_;
};
