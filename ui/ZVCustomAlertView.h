#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

// A full-screen dimmed overlay with one picture (and an optional line of text)
// in its centre; the end of any touch on it removes it.
class ZVCustomAlertView : public ui::View {
  public:
    ZVCustomAlertView(gfx::ImagePtr image, std::optional<std::string> message);

    // Builds the box once and adds the overlay to the application's first window.
    void show();
    void hide();

    const std::shared_ptr<ui::View>& dialogView() const { return dialogView_; }
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image) { image_ = std::move(image); }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message); }

    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

  private:
    void setupView();

    std::shared_ptr<ui::View> dialogView_;
    gfx::ImagePtr image_;
    std::optional<std::string> message_;
};
