#pragma once

#include <memory>
#include <string>

#include "app/ZVExtension.h"
#include "platform/ui/KeyboardWatcher.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class ZVTagInputView;

// Bus protocol: every registered observer hears every typed tag.
class ZVTagInputViewDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVTagInputViewDelegate";
    virtual void didEndTagInput(ZVTagInputView& view, long tagType, const std::string& text) {}
};

// A dimmed full-screen layer with a one-line input bar that rides on the
// keyboard. It sits in the application's first window only while shown; a
// touch outside the bar closes it and keeps the text for next time.
class ZVTagInputView : public ui::View, public ui::TextFieldDelegate {
  public:
    static constexpr double kBarHeight = 60;

    static std::shared_ptr<ZVTagInputView> create();
    ZVTagInputView();
    ~ZVTagInputView() override;

    // Shows the view for a category and starts editing.
    void show(long tagType);

    const std::shared_ptr<ui::TextField>& textViewDesc() const { return textViewDesc_; }
    const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
    double keyboardHeight() const { return keyboardHeight_; }
    long tagType() const { return tagType_; }

    bool textFieldShouldReturn(ui::TextField& textField) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

  private:
    void setupView();
    void placeBar();
    void close();

    std::shared_ptr<ui::View> viewBottom_;
    std::shared_ptr<ui::TextField> textViewDesc_;
    double keyboardHeight_ = 0;
    long tagType_ = 0;
    std::unique_ptr<ui::KeyboardWatcher> keyboard_;
};
