#pragma once

#include <memory>
#include <string>

namespace ui {
class Label;
class View;
}  // namespace ui

// The empty-state block of the channel lists: a picture with a grey line of
// text 17 points under it, both centred, the block centred on the main
// screen and raised by 60 points. Hidden and not touchable; the label is
// made here and handed back so the caller can change its text.
std::shared_ptr<ui::View> makeEmptyStateBlock(const std::string& imageName, const std::string& text,
                                              std::shared_ptr<ui::Label>* label = nullptr);
