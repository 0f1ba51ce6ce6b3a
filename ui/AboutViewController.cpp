#include "ui/AboutViewController.h"

#include "app/ZVConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "ui/StaticHtmlViewController.h"

namespace {

// Sizes the label to its text and centres it in `width` at y 0; callers move it vertically
// afterwards. For example, 100-wide text in a width of 320 gets x 110.
std::shared_ptr<ui::Label> centredLabel(const std::string& text, gfx::Font font, gfx::Color color,
                                        double width) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->sizeToFit();
    const gfx::Size s = label->frame().size;
    label->setFrame({(width - s.width) / 2, 0, s.width, s.height});
    return label;
}

// Keeps x and size and moves the view so its bottom edge sits at `bottom`: height 20 and bottom
// 500 give y 480.
void placeBottom(ui::View& view, double bottom) {
    gfx::Rect f = view.frame();
    f.origin.y = bottom - f.height();
    view.setFrame(f);
}

}  // namespace

AboutViewController::AboutViewController() = default;

void AboutViewController::viewDidLoad() {
    auto& v = *view();
    const double W = v.bounds().width(), H = v.bounds().height();
    auto nav = navigationController();
    // The bar height falls back to 44 outside a navigation controller. The bottom block is lifted
    // by this total plus 10 from the view's height.
    const double B =
        (nav ? nav->navigationBar()->frame().height() : 44) + ui::Application::kStatusBarHeight;
    v.setBackgroundColor(gfx::Color::whiteColor());
    setTitle("关于Zorvel");

    logoView_ = std::make_shared<ui::ImageView>(gfx::Image::named("logo_black"));
    logoView_->sizeToFit();
    const gfx::Size logo = logoView_->frame().size;
    // The logo is centred with its top at 90; the version label below depends on this 90.
    logoView_->setFrame({(W - logo.width) / 2, 90, logo.width, logo.height});
    v.addSubview(logoView_);

    auto& bundle = foundation::Bundle::main();
    // The version reads 版本：, then the short version, then the build number in parentheses (empty
    // when the key is missing), plus a suffix on enterprise builds.
    const std::string version = "版本：" + bundle.shortVersionString() + " (" +
                                bundle.infoString("CFBundleVersion").value_or("") + ")" +
                                (ZVConfig::sharedConfig().isEnterprise() ? "(内测版)" : "");
    const gfx::Color grey = gfx::Color::white(0.5);
    labelVersion_ = centredLabel(version, gfx::Font::systemFont(14), grey, W);
    // centredLabel left the label at y 0, so it is moved to 12 below the logo's bottom edge.
    labelVersion_->setFrame(labelVersion_->frame().offsetBy(0, 90 + logo.height + 12));
    v.addSubview(labelVersion_);

    auto& settings = foundation::Settings::shared();
    timeAndRight_ =
        centredLabel(settings.string("about_copyright", ""), gfx::Font::systemFont(12), grey, W);
    // An unset setting gives an empty label, which is still placed and still anchors the lines
    // above it.
    placeBottom(*timeAndRight_, H - (B + 10));
    v.addSubview(timeAndRight_);
    companyName_ =
        centredLabel(settings.string("about_company_name", ""), gfx::Font::systemFont(12), grey, W);
    placeBottom(*companyName_, timeAndRight_->frame().minY() - 10);
    v.addSubview(companyName_);

    btnUserProtocol_ = ui::Button::buttonWithType(ui::ButtonType::System);
    btnUserProtocol_->setTitle("用户服务协议与隐私声明");
    btnUserProtocol_->titleLabel()->setFont(gfx::Font::boldSystemFont(14));
    btnUserProtocol_->sizeToFit();
    const gfx::Size bs = btnUserProtocol_->frame().size;
    btnUserProtocol_->setFrame({(W - bs.width) / 2, 0, bs.width, bs.height});
    // The button is centred first, then lifted to sit 30 above the company name.
    placeBottom(*btnUserProtocol_, companyName_->frame().minY() - 30);
    // shared_from_this requires the controller to be owned by a shared_ptr before viewDidLoad
    // runs. The weak capture avoids the cycle controller → button → handler → controller.
    std::weak_ptr<AboutViewController> weak =
        std::static_pointer_cast<AboutViewController>(shared_from_this());
    btnUserProtocol_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->doUserProtocol();
        },
        ui::ControlEvents::TouchUpInside);
    v.addSubview(btnUserProtocol_);

    // The forum and group lines are added only with the server control switch on. Each sits 12
    // above the line below it.
    if (ZVConfig::sharedConfig().isServerControlOpen()) {
        labelBBS_ = centredLabel("论坛：" + settings.string("forum_host", ""),
                                 gfx::Font::systemFont(14), gfx::Color::black(), W);
        placeBottom(*labelBBS_, btnUserProtocol_->frame().minY() - 12);
        v.addSubview(labelBBS_);
        labelQQ_ = centredLabel("Q群：" + settings.string("qq_group", ""),
                                gfx::Font::systemFont(14), gfx::Color::black(), W);
        placeBottom(*labelQQ_, labelBBS_->frame().minY() - 12);
        v.addSubview(labelQQ_);
    }
}

// Pops with animation and does nothing outside a navigation controller.
void AboutViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void AboutViewController::doUserProtocol() {
    auto nav = navigationController();
    if (!nav) return;
    // The agreement URL is built over plain http from the web_host setting. Without a navigation
    // controller nothing is pushed.
    const std::string host = foundation::Settings::shared().string("web_host", "");
    nav->pushViewController(std::make_shared<StaticHtmlViewController>(
                                "http://" + host + "/static/agreement.html", "用户协议"),
                            true);
}
