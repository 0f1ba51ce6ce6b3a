#pragma once

#include <optional>
#include <string>

// What a link tapped in a post's text opens: a shopping key between two "￥"
// goes to the pasteboard and the shopping app; a web address opens in the
// browser. Only http and https addresses and the shopping app's own scheme
// are ever opened, through the application, never a shell. Main thread.
class ZVLinkTools {
  public:
    static void jumpLink(const std::optional<std::string>& text);
    // From the first "￥" to the next, both included; none without two.
    static std::optional<std::string> getTaobaoKeyString(const std::string& text);
    // The first run of letters, "://" and non-blank characters, any case.
    static std::optional<std::string> getHttpString(const std::string& text);
    static void openTaobao();
    // Opens a valid http or https URL; anything else is ignored.
    static void openWeb(const std::string& url);
};
