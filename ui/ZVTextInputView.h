#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/KeyboardWatcher.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class ZVMessageTextView;
class ZVTextInputView;

namespace ui {
class Button;
}

class ZVTextInputViewDelegate {
  public:
    virtual ~ZVTextInputViewDelegate() = default;
    // The user confirmed a text that is long enough.
    virtual void didEndTagInput(ZVTextInputView& inputView, const std::string& text) = 0;
};

// The overlay's text style, also offered for styled pre-filled text.
struct ZVTextInputAttributes {
    gfx::Font font = gfx::Font::boldSystemFont(19.53);
    gfx::Color foregroundColor = gfx::Color::whiteColor();
    gfx::Color shadowColor = gfx::Color::black();
    double shadowBlurRadius = 5;
    gfx::Size shadowOffset{0, 0};
    double lineSpacing = 10;
    gfx::TextAlignment alignment = gfx::TextAlignment::Center;

    gfx::TextAttributes textAttributes() const;
};

// A full-screen overlay for typing one short text over a dark blur, with a
// bar on the keyboard: close on the left, confirm on the right. Closing or
// confirming takes it out of its window; it keeps its text and can be shown
// again.
class ZVTextInputView : public ui::View, public ui::TextViewDelegate {
  public:
    static std::shared_ptr<ZVTextInputView> create();
    ZVTextInputView();
    ~ZVTextInputView() override;

    // Into the app's first window, unhidden, with the keyboard up.
    void show();
    void closeAction();
    void finishAction();

    std::int64_t minLenght() const { return minLenght_; }
    void setMinLenght(std::int64_t n) { minLenght_ = n; }
    const std::shared_ptr<ZVMessageTextView>& textViewDesc() const { return textViewDesc_; }
    std::shared_ptr<ZVTextInputViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVTextInputViewDelegate> d) { delegate_ = std::move(d); }
    const ZVTextInputAttributes& attributes() const { return attributes_; }
    const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
    const std::shared_ptr<ui::View>& viewOperation() const { return viewOperation_; }
    double keyboardHeight() const { return keyboardHeight_; }

  private:
    void setupView();
    void placeBottom();

    std::int64_t minLenght_ = 1;
    std::shared_ptr<ZVMessageTextView> textViewDesc_;
    std::weak_ptr<ZVTextInputViewDelegate> delegate_;
    ZVTextInputAttributes attributes_;
    std::shared_ptr<ui::View> viewBottom_;
    std::shared_ptr<ui::View> viewOperation_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::Button> okButton_;
    double keyboardHeight_ = 0;
    std::unique_ptr<ui::KeyboardWatcher> keyboard_;
};
