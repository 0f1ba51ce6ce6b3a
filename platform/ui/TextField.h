#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextInputTraits.h"

namespace ui {

class Button;
class TextField;

// Optional answers and news of a text field; defaults allow everything.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField& textField) {}
    virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
    virtual void textFieldDidEndEditing(TextField& textField) {}
    // range: the UTF-16 units about to be replaced by `replacement` (empty
    // for a deletion). Answering false leaves the text as it is.
    virtual bool textFieldShouldChangeCharactersInRange(TextField& textField,
                                                        foundation::TextRange range,
                                                        const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& textField) { return true; }
    virtual bool textFieldShouldReturn(TextField& textField) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. A tap makes it first responder (the keyboard
// shows); typed text goes through the delegate's should-change answer and
// sends editing-changed. Text typed in a secure field shows as bullets. The
// rects are overridable as on the platform; the caret is kept at the end of
// what was typed unless the selection is set.
class TextField : public Control, public TextInput, public TextAttributes {
  public:
    TextField();
    explicit TextField(const gfx::Rect& frame);
    ~TextField() override;

    // ---- Text (setting it does not ask the delegate nor send events)
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const std::optional<gfx::AttributedString>& attributedPlaceholder() const {
        return attributedPlaceholder_;
    }
    void setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder);
    // What is drawn for the text: bullets in secure entry.
    std::string displayText() const;

    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    // Drawn behind the text unless the border is the rounded rect.
    const gfx::ImagePtr& background() const { return background_; }
    void setBackground(gfx::ImagePtr image);
    const gfx::ImagePtr& disabledBackground() const { return disabledBackground_; }
    void setDisabledBackground(gfx::ImagePtr image);

    // ---- Side views and the clear button
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    // Shown by its mode while there is text; it takes the right view's place.
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    const std::shared_ptr<Button>& clearButton();
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }

    // ---- Keyboard
    TextInputTraits& traits() { return traits_; }
    const TextInputTraits& traits() const { return traits_; }
    KeyboardType keyboardType() const { return traits_.keyboardType; }
    void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }
    ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
    TextAutocapitalizationType autocapitalizationType() const {
        return traits_.autocapitalizationType;
    }
    void setAutocapitalizationType(TextAutocapitalizationType t) {
        traits_.autocapitalizationType = t;
    }
    TextAutocorrectionType autocorrectionType() const { return traits_.autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType t) { traits_.autocorrectionType = t; }
    bool isSecureTextEntry() const { return traits_.secureTextEntry; }
    void setSecureTextEntry(bool on);

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- Editing
    bool isEditing() const { return editing_; }
    // The caret (empty) or selection, in UTF-16 units.
    foundation::TextRange selectedRange() const { return selection_; }
    void setSelectedRange(foundation::TextRange range);

    // TextInput: typing goes through the delegate; "\n" is the return key.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !text_.empty(); }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    // Asks the delegate first; then editing begins.
    bool becomeFirstResponder() override;
    // Asks the delegate first; editing ends once the window lets go.
    bool resignFirstResponder() override;
    void didResignFirstResponder() override;

    // ---- Overridable geometry and drawing
    virtual gfx::Rect borderRectForBounds(const gfx::Rect& bounds) const { return bounds; }
    virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect placeholderRectForBounds(const gfx::Rect& bounds) const {
        return textRectForBounds(bounds);
    }
    virtual gfx::Rect editingRectForBounds(const gfx::Rect& bounds) const {
        return textRectForBounds(bounds);
    }
    virtual gfx::Rect clearButtonRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect leftViewRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect rightViewRectForBounds(const gfx::Rect& bounds) const;
    virtual void drawTextInRect(gfx::Context& context, const gfx::Rect& rect);
    virtual void drawPlaceholderInRect(gfx::Context& context, const gfx::Rect& rect);

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    std::string accessibilityText() const override;

    // Whether a side view or the clear button shows now.
    bool isLeftViewShown() const;
    bool isRightViewShown() const;
    bool isClearButtonShown() const;

  protected:
    void textAttributesChanged(TextChange change) override;

  private:
    bool shows(TextFieldViewMode mode) const;
    void replace(foundation::TextRange range, const std::string& replacement);
    void pressReturn();
    void clearPressed();
    bool askToClear();
    void updateAccessories();
    void textChanged();
    void attach(const std::shared_ptr<View>& view);
    double borderInset() const;

    std::string placeholder_;
    std::optional<gfx::AttributedString> attributedPlaceholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    gfx::ImagePtr background_;
    gfx::ImagePtr disabledBackground_;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::shared_ptr<Button> clearButton_;
    bool clearsOnBeginEditing_ = false;
    TextInputTraits traits_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
    foundation::TextRange selection_;
};

}  // namespace ui
