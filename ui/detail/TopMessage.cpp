#include "ui/detail/TopMessage.h"

#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

void showTopMessage(const std::string& text, long /*type*/) {
    // PLACEHOLDER: a text overlay on the key window in place of the top banner, not built yet
    auto window = ui::Application::shared().keyWindow();
    if (!window || text.empty()) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(window, true);
    hud->setMode(ui::ProgressHUD::Mode::Text);
    hud->setLabelText(text);
    hud->setYOffset(-window->bounds().height() / 2 + 60);
    hud->hide(true, 1);
}
