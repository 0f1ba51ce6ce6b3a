#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

namespace ui {

class Button;
class SearchBar;
class SearchController;
class SearchDisplayController;
class TextField;

// Optional answers and news of a search bar; defaults allow everything.
class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar& searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& searchBar) {}
    virtual bool searchBarShouldEndEditing(SearchBar& searchBar) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar& searchBar) {}
    // Typed, deleted or cleared text; not sent for setText.
    virtual void searchBarTextDidChange(SearchBar& searchBar, const std::string& text) {}
    // The keyboard's search (return) key.
    virtual void searchBarSearchButtonClicked(SearchBar& searchBar) {}
    virtual void searchBarCancelButtonClicked(SearchBar& searchBar) {}
};

enum class SearchBarStyle { Default, Prominent, Minimal };

// A search field with its magnifier icon and, when shown, a cancel button at
// its right. It fits a navigation item's title view. Becoming and resigning
// first responder go to the field inside. A search controller that owns the
// bar hears the same events before the delegate.
class SearchBar : public View {
  public:
    static constexpr double kHeight = 44;

    SearchBar();
    explicit SearchBar(const gfx::Rect& frame);
    ~SearchBar() override;

    const std::string& text() const;
    // Does not tell the delegate.
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);
    // Minimal: no bar background, only the rounded field.
    SearchBarStyle searchBarStyle() const { return style_; }
    void setSearchBarStyle(SearchBarStyle style);
    // Default style: drawn under the field instead of the bar colour, stretched.
    const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(gfx::ImagePtr image);
    // Default style: the bar colour behind the field; none for the standard grey.
    const std::optional<gfx::Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<gfx::Color> color);
    // A translucent bar draws its colour (or image) at 0.85 opacity.
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // The field's capitalisation; the tint (View::setTintColor) colours the
    // cancel button and the field's caret.
    TextAutocapitalizationType autocapitalizationType() const;
    void setAutocapitalizationType(TextAutocapitalizationType type);
    void tintColorDidChange() override;
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<TextField>& searchField() const { return field_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    friend class SearchController;
    friend class SearchDisplayController;
    class FieldDelegate;
    // What an owning search controller hears first.
    struct Hooks {
        std::function<void()> didBeginEditing;
        std::function<void()> textDidChange;
        std::function<void()> cancelled;
    };

    void build();
    void textChanged();
    void cancelPressed();

    SearchBarStyle style_ = SearchBarStyle::Default;
    bool showsCancel_ = false;
    bool translucent_ = true;
    std::optional<gfx::Color> barTint_;
    gfx::ImagePtr backgroundImage_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    Hooks hooks_;
};

}  // namespace ui
