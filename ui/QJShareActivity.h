#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

// PLACEHOLDER: shares nothing and reports failure (the share panel and its targets are not built)
class QJShareActivity {
  public:
    // Shares a page to the target of `shareType` from the host screen; the
    // completion tells whether it was shared.
    static void share(const std::shared_ptr<ui::ViewController>& host,
                      const std::string& fromString, const std::string& shareUrl,
                      const std::string& title, const std::string& content, gfx::ImagePtr image,
                      long shareType, std::function<void(bool)> completion);
};
