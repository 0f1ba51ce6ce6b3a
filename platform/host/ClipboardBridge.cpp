/*
 * Remembers the last desktop text seen and the pasteboard change count already handled, so each
 * direction copies only new text and text never bounces back to the side it came from.
 */
#include "platform/host/ClipboardBridge.h"

#include "platform/foundation/Pasteboard.h"

namespace host {

ClipboardBridge::ClipboardBridge(Read readDesktop, Write writeDesktop)
    : read_(std::move(readDesktop)),
      write_(std::move(writeDesktop)),
      lastChange_(foundation::Pasteboard::general().changeCount()) {}

void ClipboardBridge::pullFromDesktop() {
    auto text = read_ ? read_() : std::nullopt;
    // Only a change on the desktop side replaces what the app copied since.
    if (!text || text->empty() || text == lastDesktop_) return;
    lastDesktop_ = text;
    auto& board = foundation::Pasteboard::general();
    if (board.string() != text) board.setString(*text);
    // Recording the count after our own setString stops pushToDesktop from sending this text back.
    lastChange_ = board.changeCount();
}

void ClipboardBridge::pushToDesktop() {
    auto& board = foundation::Pasteboard::general();
    const long change = board.changeCount();
    if (change == lastChange_) return;
    lastChange_ = change;
    auto text = board.string();
    if (!text || text == lastDesktop_) return;
    lastDesktop_ = text;
    if (write_) write_(*text);
}

}  // namespace host
