/*
 * Sends desktop typing and editing keys to the window's first responder when that view is a
 * TextInput. Backspace and return go to any text input. The arrows move only a TextField's caret,
 * counted in UTF-16 units and stepped over whole composed character sequences, so the caret never
 * lands inside a surrogate pair or a combined character.
 */
#include "platform/host/TextKeys.h"

#include "platform/foundation/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

ui::TextInput* textInput(const ui::Window& window) {
    return dynamic_cast<ui::TextInput*>(window.firstResponderView().get());
}

// Moves a text field's caret: by a whole character left or right (a
// selection collapses to its side), to the start or the end up or down.
bool moveCaret(ui::TextField& field, EditKey key) {
    const std::string& text = field.text();
    const std::size_t length = foundation::utf16Length(text);
    const foundation::TextRange selection = field.selectedRange();
    std::size_t caret = selection.location;
    switch (key) {
        case EditKey::Left:
            if (selection.length > 0)
                caret = selection.location;
            else if (caret > 0)
                caret = foundation::rangeOfComposedCharacterSequence(text, caret - 1).location;
            break;
        case EditKey::Right:
            if (selection.length > 0)
                caret = selection.end();
            else if (caret < length)
                caret = foundation::rangeOfComposedCharacterSequence(text, caret).end();
            break;
        case EditKey::Up:
            caret = 0;
            break;
        case EditKey::Down:
            caret = length;
            break;
        default:
            return false;
    }
    // The min keeps the caret within the text when the old selection lay past its end.
    field.setSelectedRange({std::min(caret, length), 0});
    return true;
}

}  // namespace

bool acceptsText(const ui::Window& window) {
    return textInput(window) != nullptr;
}

bool typeText(ui::Window& window, const std::string& text) {
    auto responder = window.firstResponderView();  // kept while it handles the text
    auto* input = dynamic_cast<ui::TextInput*>(responder.get());
    // Empty text is refused and nothing is inserted.
    if (!input || text.empty()) return false;
    input->insertText(text);
    return true;
}

bool pressKey(ui::Window& window, EditKey key) {
    auto responder = window.firstResponderView();
    auto* input = dynamic_cast<ui::TextInput*>(responder.get());
    if (!input) return false;
    switch (key) {
        case EditKey::Backspace:
            input->deleteBackward();
            return true;
        case EditKey::Return:
            input->insertText("\n");
            return true;
        default: {
            auto* field = dynamic_cast<ui::TextField*>(responder.get());
            // Arrows on a text input that is not a TextField count as not taken.
            return field && moveCaret(*field, key);
        }
    }
}

}  // namespace host
