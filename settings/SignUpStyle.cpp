/*
 * Builds the shared sign-up look: a yellow button with a dark bold title and rounded corners, and
 * a spinning progress overlay with a label.
 */
#include "settings/SignUpStyle.h"

#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

std::shared_ptr<ui::Button> makeYellowButton(const std::string& title, const gfx::Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(colorWithHexColorString("fff000", 1));
    button->setTitle(title);
    button->setTitleColor(colorWithHexColorString("191919", 1));
    button->titleLabel()->setFont(gfx::Font::boldSystemFont(17));
    // 22.5 is half of 45, so a button 45 points tall gets fully rounded ends.
    button->layer()->setCornerRadius(22.5);
    return button;
}

std::shared_ptr<ui::ProgressHUD> showProgress(const std::shared_ptr<ui::View>& view,
                                              const std::string& label) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ui::ProgressHUD::Mode::Indeterminate);
    hud->setLabelText(label);
    // The overlay is returned so the caller can change or hide it when its work ends.
    return hud;
}
