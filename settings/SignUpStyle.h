#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"

// What the sign-in and sign-up screens share in looks.

// The yellow rounded action button ("登录", "下一步", "完成").
std::shared_ptr<ui::Button> makeYellowButton(const std::string& title, const gfx::Rect& frame);

// An indeterminate progress overlay with a short label, added over the view.
std::shared_ptr<ui::ProgressHUD> showProgress(const std::shared_ptr<ui::View>& view,
                                              const std::string& label);
