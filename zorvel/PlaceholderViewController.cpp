#include "zorvel/PlaceholderViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

namespace zorvel {

namespace {

// Lines of text laid out in the view's width.
class TextBlock : public ui::View {
  public:
    TextBlock(const gfx::Rect& frame, std::string text, gfx::Font font, gfx::Color color)
        : View(frame), text_(std::move(text)), font_(std::move(font)), color_(color) {}
    void drawRect(gfx::Context& c, const gfx::Rect& rect) override {
        gfx::TextLayout::Options options;
        options.width = rect.width();
        options.alignment = gfx::TextAlignment::Center;
        gfx::TextAttributes attributes;
        attributes.font = font_;
        attributes.foregroundColor = color_;
        gfx::TextLayout(gfx::AttributedString(text_, attributes), options).draw(c, rect.origin);
    }

  private:
    std::string text_;
    gfx::Font font_;
    gfx::Color color_;
};

}  // namespace

PlaceholderViewController::PlaceholderViewController() {
    setTitle("Zorvel");
}

void PlaceholderViewController::viewDidLoad() {
    auto& root = view();
    root->setBackgroundColor(gfx::Color::fromRGB(0xF4F4F6));

    // The logo at its natural size, centred.
    auto image = gfx::Image::named("logo_black");
    const gfx::Size size = image ? image->size() : gfx::Size{};
    auto logo = std::make_shared<ui::View>(
        gfx::Rect{(root->bounds().width() - size.width) / 2, 170, size.width, size.height});
    logo->layer()->setContents(image);
    root->addSubview(logo);

    const gfx::Color ink = gfx::Color::fromRGB(0x333333), muted = gfx::Color::fromRGB(0x888888);
    root->addSubview(std::make_shared<TextBlock>(gfx::Rect{20, 250, 335, 30}, "欢迎来到 Zorvel",
                                                 gfx::Font::boldSystemFont(22), ink));
    root->addSubview(std::make_shared<TextBlock>(gfx::Rect{20, 290, 335, 44},
                                                 "应用外壳还没有完成，这是占位的首页。",
                                                 gfx::Font::systemFont(15), ink));
    root->addSubview(std::make_shared<TextBlock>(
        gfx::Rect{20, 336, 335, 44},
        "The app shell is not built yet: this is a placeholder home screen.",
        gfx::Font::systemFont(15), muted));
    root->addSubview(std::make_shared<TextBlock>(
        gfx::Rect{20, 600, 335, 20}, "版本 " + foundation::Bundle::main().shortVersionString(),
        gfx::Font::systemFont(12), muted));
}

}  // namespace zorvel
