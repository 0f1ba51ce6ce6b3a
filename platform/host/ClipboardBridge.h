#pragma once

#include <functional>
#include <optional>
#include <string>

namespace host {

// Keeps the desktop clipboard and the app's general pasteboard in step for
// text: a new desktop text becomes the pasteboard's when the app looks (it
// gains focus, or pastes), and text the app copies goes to the desktop.
class ClipboardBridge {
  public:
    using Read = std::function<std::optional<std::string>()>;
    using Write = std::function<void(const std::string&)>;

    ClipboardBridge(Read readDesktop, Write writeDesktop);

    void pullFromDesktop();
    void pushToDesktop();

  private:
    Read read_;
    Write write_;
    std::optional<std::string> lastDesktop_;
    long lastChange_ = 0;
};

}  // namespace host
