#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TextField;

namespace detail {
class DialogBox;
}

// One button of an alert controller; its handler runs once the alert is gone.
class AlertAction {
  public:
    enum class Style { Default, Cancel, Destructive };
    using Handler = std::function<void(AlertAction& action)>;

    static std::shared_ptr<AlertAction> actionWithTitle(std::string title, Style style,
                                                        Handler handler = {});
    AlertAction(std::string title, Style style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    const Handler& handler() const { return handler_; }

  private:
    std::string title_;
    Style style_;
    Handler handler_;
    bool enabled_ = true;
};

// An alert or action sheet presented as a controller (over the full screen,
// fading in). Button indexes, for ui::testing, are the order the actions were
// added; the box shows a cancel action where the platform does.
class AlertController : public ViewController {
  public:
    enum class Style { ActionSheet, Alert };

    static std::shared_ptr<AlertController> alertControllerWithTitle(std::string title,
                                                                     std::string message,
                                                                     Style preferredStyle);
    AlertController(std::string title, std::string message, Style preferredStyle);

    Style preferredStyle() const { return style_; }
    const std::string& message() const { return message_.string(); }
    void setMessage(std::string message) { message_ = gfx::AttributedString(std::move(message)); }
    const gfx::AttributedString& attributedMessage() const { return message_; }
    void setAttributedMessage(gfx::AttributedString message) { message_ = std::move(message); }

    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction() const { return preferred_; }
    void setPreferredAction(std::shared_ptr<AlertAction> action) { preferred_ = std::move(action); }

    // Alerts only; the handler configures the new field before it shows.
    void addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

    // A person pressing the action's button: dismissed, then its handler.
    void pressActionAtIndex(std::size_t index);
    const std::shared_ptr<detail::DialogBox>& box() const { return box_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

  private:
    class Backdrop;
    void tappedBackdrop();

    Style style_;
    gfx::AttributedString message_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::shared_ptr<AlertAction> preferred_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<detail::DialogBox> box_;
    bool pressed_ = false;
};

}  // namespace ui
