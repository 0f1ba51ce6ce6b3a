/*
 * Lays out a row for a text-only post. The static height functions measure the post's content at a
 * width taken from the screen. layoutContent sizes the card and the content label from that same
 * measurement, so the row height and the drawn card agree. initContentViews creates labelContent_,
 * so it must run before layoutContent. showPublishing builds a centred publishing label over the
 * progress background the first time it is called, and on each call shows or hides it.
 */
#include "feed/screens/ZVPostCellText.h"

#include "feed/ZVPostModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

// Screen width minus 95: on a 375-point screen the text wraps at 280.
double textWidth() {
    return ui::Screen::main().size().width - 95;
}

}  // namespace

double ZVPostCellText::textHeight(const ZVPostModel& post) {
    if (isNull(post.content)) return 0;
    return measureContent(post, textWidth());
}

double ZVPostCellText::getCellHeight(const ZVPostModel& post) {
    if (isNull(post.content)) return 79;
    // A post whose content measures 40 gets a row 139 tall.
    return textHeight(post) + 99;
}

void ZVPostCellText::initContentViews() {
    labelContent_ = makeContentLabel();
    labelContent_->setFont(gfx::Font::systemFont(14));
    postContentView()->addSubview(labelContent_);
}

void ZVPostCellText::layoutContent() {
    const auto& post = *postModel();
    const bool empty = isNull(post.content);
    const double h = textHeight(post);
    // An empty post gets a 39-tall card; otherwise the card is the measured height plus 59, and
    // the label starts at the measured height plus 15.
    postContentView()->setFrame({55, 36, cardWidth(), empty ? 39 : h + 59});
    labelContent_->setFrame({15, 15, textWidth(), empty ? 0 : h + 15});
    labelContent_->setAttributedText(contentText(empty ? std::string() : *post.content));
    // sizeToFit replaces the provisional label height with the fitted size, and the next line puts
    // that size back at the fixed (15, 15) origin.
    labelContent_->sizeToFit();
    const auto size = labelContent_->frame().size;
    labelContent_->setFrame({15, 15, size.width, size.height});
}

void ZVPostCellText::showPublishing(bool shown) {
    if (!lablePublishing_) {
        lablePublishing_ = std::make_shared<ui::Label>();
        lablePublishing_->setTextColor(gfx::Color::whiteColor());
        lablePublishing_->setFont(gfx::Font::systemFont(17));
        lablePublishing_->setText("发布中...");
        lablePublishing_->sizeToFit();
        // Index 0 places the label beneath any subviews already in the progress background.
        viewProgressBackground()->insertSubview(lablePublishing_, 0);
    }
    lablePublishing_->setHidden(!shown);
    if (!shown) return;
    const auto overlay = viewProgressBackground()->bounds().size;
    const auto size = lablePublishing_->frame().size;
    // Centred in the overlay: an 80×20 label in a 300×200 overlay gets origin (110, 90).
    lablePublishing_->setFrame({(overlay.width - size.width) / 2,
                                (overlay.height - size.height) / 2, size.width, size.height});
}
