#pragma once

#include <memory>

namespace ui {
class GestureRecognizer;
class ImageView;
}  // namespace ui

// A minimal full-screen viewer for one image view on screen: the picture
// zooms from its place to full width over black; a tap takes it back.
class ImageBrowser {
  public:
    static void showImage(const std::shared_ptr<ui::ImageView>& imageView);
    static void hideImage(ui::GestureRecognizer& tap);
};
