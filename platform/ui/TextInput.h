#pragma once

#include <string>

namespace ui {

// A view that takes typed text while it is first responder (text fields and
// text views). The keyboard shows for such a responder; typing goes through
// here. Return arrives as insertText("\n").
class TextInput {
  public:
    virtual ~TextInput() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
};

}  // namespace ui
