#pragma once

#include <string>

namespace ui {
class Window;
}

namespace host {

enum class EditKey { Backspace, Return, Left, Right, Up, Down };

// Whether the window's first responder takes typed text.
bool acceptsText(const ui::Window& window);
// Typed text (UTF-8) into the first responder; false when none takes text.
bool typeText(ui::Window& window, const std::string& text);
// An editing key for the first responder: backspace deletes backward,
// return arrives as a line break, the arrows move a text field's caret. False
// when nothing took the key.
bool pressKey(ui::Window& window, EditKey key);

}  // namespace host
