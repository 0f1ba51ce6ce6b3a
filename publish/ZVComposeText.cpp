/*
 * Two text-view helpers: one turns a Return key press into dismissing the keyboard, the other
 * trims overlong text and builds its counter.
 */
#include "publish/ZVComposeText.h"

#include "platform/foundation/Text.h"
#include "platform/ui/TextView.h"

bool composeTextShouldChange(ui::TextView& textView, const std::string& replacement) {
    if (replacement != "\n") return true;
    textView.resignFirstResponder();
    return false;
}

std::string composeTextCutToLimit(ui::TextView& textView, std::size_t limit) {
    if (foundation::utf16Length(textView.text()) > limit)
        textView.setText(foundation::utf16Prefix(textView.text(), limit));
    // The counter is counted again after any cut, so 150 units with a limit of 140 reads
    // "140/140".
    return std::to_string(foundation::utf16Length(textView.text())) + "/" + std::to_string(limit);
}
