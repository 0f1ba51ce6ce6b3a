#include "platform/host/TextKeys.h"

#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

ui::TextInput* textInput(const ui::Window& window) {
    return dynamic_cast<ui::TextInput*>(window.firstResponderView().get());
}

}  // namespace

bool acceptsText(const ui::Window& window) {
    return textInput(window) != nullptr;
}

bool typeText(ui::Window& window, const std::string& text) {
    auto responder = window.firstResponderView();  // kept while it handles the text
    auto* input = dynamic_cast<ui::TextInput*>(responder.get());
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
        default:
            return false;
    }
}

}  // namespace host
