#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
class TextField;
class Window;
}  // namespace ui

namespace ui::detail {

enum class DialogButtonStyle { Default, Cancel, Destructive };

struct DialogButton {
    std::string title;
    DialogButtonStyle style = DialogButtonStyle::Default;
};

// The white box of an alert or an action sheet: title, message, text fields
// and buttons. Buttons keep the order given (their indexes); the box shows a
// cancel button where the platform does: left of a pair, else last.
class DialogBox : public View {
  public:
    enum class Kind { Alert, Sheet };
    static constexpr double kAlertWidth = 270;

    explicit DialogBox(Kind kind);

    // Builds the subviews; `pressed` hears the index of a tapped button.
    void build(const std::string& title, const gfx::AttributedString& message,
               const std::vector<std::shared_ptr<TextField>>& fields,
               const std::vector<DialogButton>& buttons,
               std::function<void(std::size_t index)> pressed);
    // Places the parts for a width and takes the height they need.
    void fit(double width);

    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

  private:
    std::vector<std::size_t> displayOrder() const;

    Kind kind_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Label> message_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::vector<DialogButton> specs_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<View>> separators_;
};

// Lists a shown dialog for ui::testing: what it says, its buttons in index
// order, how to press one and whether it is still up.
void recordShownDialog(std::string title, std::string message, std::vector<std::string> buttons,
                       std::function<void(std::size_t index)> press,
                       std::function<bool()> isVisible);

// The dimmed full-window backdrop of a dialog, placed over everything else
// in the window (the key window when none is given).
std::shared_ptr<Window> dialogWindow(const View* near);
void coverWindow(View& overlay, Window& window);

}  // namespace ui::detail
