#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "messaging/ZVMessageTextView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class ZVMessageInputView;

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// What the chat input bar tells its owner; every method is optional.
class ZVMessageInputViewDelegate {
  public:
    virtual ~ZVMessageInputViewDelegate() = default;
    // The user typed the return key (no line break went in).
    virtual void didSendTextAction(ZVMessageInputView& inputView, ui::TextView& textView) {}
    virtual void messageInputViewDidBeginEditing(ZVMessageInputView& inputView) {}
    virtual void didPickerFromPhotoLibrary(ZVMessageInputView& inputView) {}
    virtual void didPickerFromCamera(ZVMessageInputView& inputView) {}
    virtual void didRecordVoice(ZVMessageInputView& inputView) {}
    // The switch opened the extra panel while no input was active.
    virtual void messageInputViewDidBeginExternal(ZVMessageInputView& inputView) {}
};

// The chat input bar: a 44-point strip with a growing text view, optionally a
// left icon (plain or ticket text) and a switch to a 100-point panel of extra
// buttons. It keeps the text to 140 characters and turns return into the
// send action; the owner places, grows and hides it. Main thread only.
class ZVMessageInputView : public ui::View, public ui::TextViewDelegate {
  public:
    static constexpr std::size_t kMaxTextLength = 140;

    static std::shared_ptr<ZVMessageInputView> create(const gfx::Rect& frame, bool showIcon = false,
                                                      bool showExternal = false);
    ZVMessageInputView(const gfx::Rect& frame, bool showIcon, bool showExternal);

    bool showIcon() const { return showIcon_; }
    bool showExternal() const { return showExternal_; }
    const std::shared_ptr<ZVMessageTextView>& textView() const { return textView_; }
    std::shared_ptr<ZVMessageInputViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVMessageInputViewDelegate> d) { delegate_ = std::move(d); }

    // 0 plain text, 1 chat-ticket text; kept only on a bar with the icon, and
    // other values leave the image as it was.
    unsigned iconType() const { return iconType_; }
    void setIconType(unsigned type);
    // 0 nothing active, 1 keyboard, 2 extra panel.
    unsigned currentInputType() const { return currentInputType_; }
    void setCurrentInputType(unsigned type) { currentInputType_ = type; }

    using ui::View::setHidden;
    // Shown again after being hidden: keyboard mode and no panel.
    void setHidden(bool hidden, bool clearContent);

    double getTextViewSpaceHeight() const;
    double getInputViewSpaceHeight() const { return frame().height(); }
    // Grows the text view by the change (negative shrinks) and keeps the
    // panel at the bar's bottom; from 6 lines on the text gets 4-point insets
    // and scrolls to its end.
    void adjustTextViewHeightBy(double change);
    // Parts between line ends, plus 1.
    static std::size_t numberOfLines(const std::string& text);
    static double textViewLineHeight() { return 36; }
    static double maxLines() { return 3; }
    static double maxHeight() { return (maxLines() + 1) * textViewLineHeight(); }

    void onClickSwitch();
    void onClickPhotoLibrary();
    void onClickCamera();
    void onClickVoice();

    const std::shared_ptr<ui::View>& textViewSpace() const { return textViewSpace_; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::Button>& buttonSwitch() const { return buttonSwitch_; }
    const std::shared_ptr<ui::View>& externalSpaceView() const { return externalSpaceView_; }

    bool textViewShouldChangeTextInRange(ui::TextView& textView, foundation::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    void initTextView();
    void initExternalSpace();
    void tell(void (ZVMessageInputViewDelegate::*method)(ZVMessageInputView&));

    bool showIcon_;
    bool showExternal_;
    unsigned iconType_ = 0;
    unsigned currentInputType_ = 0;
    std::weak_ptr<ZVMessageInputViewDelegate> delegate_;
    std::shared_ptr<ZVMessageTextView> textView_;
    std::shared_ptr<ui::View> textViewSpace_;
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Button> buttonSwitch_;
    std::shared_ptr<ui::View> externalSpaceView_;
    std::shared_ptr<ui::Button> btnPhotoLibrary_, btnCamera_, btnVoice_;
};
