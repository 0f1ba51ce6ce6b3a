/*
 * Builds a static placeholder home screen: a light grey background, the bundled logo centred near
 * the top, and four centred text lines at fixed offsets, the last one showing the bundle's short
 * version.
 */
#include "zorvel/PlaceholderViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorvel {

namespace {

// Each line spans the view width less 20 points on each side. Because the line count is set to 0
// and the text is centred, longer text wraps inside the frame height it is given.
std::shared_ptr<ui::Label> line(const gfx::Rect& frame, std::string text, gfx::Font font,
                                gfx::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(std::move(text));
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

PlaceholderViewController::PlaceholderViewController() {
    setTitle("Zorvel");
}

void PlaceholderViewController::viewDidLoad() {
    auto& root = view();
    root->setBackgroundColor(gfx::Color::fromRGB(0xF4F4F6));
    const double width = root->bounds().width();

    // The logo at its natural size, centred.
    auto logo = std::make_shared<ui::ImageView>(gfx::Image::named("logo_black"));
    // Offsetting the centre by half the logo's height puts its top edge at 170: a 60-point logo is
    // centred at y 200.
    logo->setCenter({width / 2, 170 + logo->bounds().height() / 2});
    root->addSubview(logo);

    const gfx::Color ink = gfx::Color::fromRGB(0x333333), muted = gfx::Color::fromRGB(0x888888);
    root->addSubview(
        line({20, 250, width - 40, 30}, "欢迎来到 Zorvel", gfx::Font::boldSystemFont(22), ink));
    root->addSubview(line({20, 290, width - 40, 44}, "应用外壳还没有完成，这是占位的首页。",
                          gfx::Font::systemFont(15), ink));
    root->addSubview(line({20, 336, width - 40, 44},
                          "The app shell is not built yet: this is a placeholder home screen.",
                          gfx::Font::systemFont(15), muted));
    root->addSubview(line({20, 600, width - 40, 20},
                          "版本 " + foundation::Bundle::main().shortVersionString(),
                          gfx::Font::systemFont(12), muted));
}

}  // namespace zorvel
