/*
 * Fills one row of the channel list from a channel model. setChannelModel stores the model, and
 * updateViews rewrites every subview from it. It returns early without a model, leaving the last
 * contents. Positions are fixed against the screen width: content starts at x 72, and title and
 * time end at y 71. Only the content label's frame changes per row; prepareForReuse resets it to
 * the initial box. summaryText and kindIconName are static and read only the model, so they can be
 * tested without a cell.
 */
#include "feed/screens/ZVChannelListTableViewCell.h"

#include "app/ZVHelp.h"
#include "feed/ZVChannelModel.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/MHPrettyDate.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kLeft = 72;
constexpr double kTop = 14;
// The shared bottom edge of the title and time labels, which keeps both on one baseline whatever
// their heights.
constexpr double kLineBottom = 71;

double screenWidth() {
    return ui::Screen::main().size().width;
}

std::shared_ptr<ui::Label> label(const char* hex, gfx::Font font) {
    auto l = std::make_shared<ui::Label>();
    l->setTextColor(colorWithHexColorString(hex, 1));
    l->setFont(std::move(font));
    return l;
}

}  // namespace

ZVChannelListTableViewCell::ZVChannelListTableViewCell(ui::TableViewCellStyle style,
                                                       const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    initViews();
}

gfx::Rect ZVChannelListTableViewCell::initialContentFrame() const {
    // Example: a 375-point screen gives a 235 × 38 box at (72, 14), leaving 68 points on the right
    // for the time and the dot.
    return {kLeft, kTop, screenWidth() - kLeft - 68, 38};
}

void ZVChannelListTableViewCell::initViews() {
    const double W = screenWidth();
    const auto background = colorWithHexColorString("f7f7f7", 1);
    setBackgroundColor(background);
    contentView()->setBackgroundColor(background);

    imageViewAvatar_ = std::make_shared<ui::ImageView>(gfx::Rect{12, 14, 50, 50});
    imageViewAvatar_->layer()->setCornerRadius(25);
    imageViewAvatar_->setClipsToBounds(true);
    contentView()->addSubview(imageViewAvatar_);

    labelContent_ = label("535353", gfx::Font::boldSystemFont(14));
    labelContent_->setFrame(initialContentFrame());
    labelContent_->setNumberOfLines(2);
    labelContent_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    contentView()->addSubview(labelContent_);

    labelTitle_ = label("888888", gfx::Font::systemFont(12));
    contentView()->addSubview(labelTitle_);

    // Every kind's icon takes the size of the reply icon.
    auto reply = gfx::Image::named("channel_reply");
    // If the reply image is missing, the size is zero. The indent in updateViews is then only 2
    // points.
    iconSize_ = reply ? reply->size() : gfx::Size{};
    imageViewIcon_ = std::make_shared<ui::ImageView>(reply);
    imageViewIcon_->setFrame({kLeft, 17, iconSize_.width, iconSize_.height});
    contentView()->addSubview(imageViewIcon_);

    labelTime_ = label("b1b1b1", gfx::Font::systemFont(10));
    contentView()->addSubview(labelTime_);

    viewAttention_ = std::make_shared<ui::View>(gfx::Rect{W - 20, 20, 8, 8});
    viewAttention_->setBackgroundColor(colorWithHexColorString("ff800f", 1));
    viewAttention_->layer()->setCornerRadius(4);
    viewAttention_->setClipsToBounds(true);
    viewAttention_->setHidden(true);
    contentView()->addSubview(viewAttention_);

    // The 0.5-point separator at 84.5 ends exactly at kHeight (85), the row height.
    auto line = std::make_shared<ui::View>(gfx::Rect{0, 84.5, W, 0.5});
    line->setBackgroundColor(colorWithHexColorString("dcdcdc", 1));
    contentView()->addSubview(line);
}

void ZVChannelListTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    // The reused cell starts from the full box again. If it then gets no model, updateViews
    // returns early and this box stays.
    labelContent_->setFrame(initialContentFrame());
}

void ZVChannelListTableViewCell::setChannelModel(const std::shared_ptr<ZVChannelModel>& channel) {
    channelModel_ = channel;
    updateViews();
}

std::string ZVChannelListTableViewCell::kindIconName(const ZVChannelModel& channel) {
    // No post summary, or a type outside 1–4 (a missing type counts as 0), yields an empty name,
    // and the row shows no icon.
    if (!channel.postSummaryModel) return {};
    switch (channel.postSummaryModel->type.value_or(0)) {
        case 1:
            return "channel_video";
        case 2:
            return "channel_pic";
        case 3:
            return "channel_call";
        case 4:
            return "channel_reply";
        default:
            return {};
    }
}

std::string ZVChannelListTableViewCell::summaryText(const ZVChannelModel& channel) {
    const auto& summary = channel.postSummaryModel;
    // A channel with no post gets the fixed placeholder text.
    if (!summary) return "频道主尚未发布任何内容耶...";
    // With no text content, a fixed phrase per type is used: 3, 2 and 1 get their own lines, and
    // any other type, 4 included, gets the generic one.
    if (isNull(summary->content)) {
        switch (summary->type.value_or(0)) {
            case 3:
                return "发布了一段语音";
            case 2:
                return "发布了一张照片";
            case 1:
                return "发布了一段视频";
            default:
                return "发布了一条记录";
        }
    }
    // Text content is shown inside full-width quotation marks.
    return "“" + *summary->content + "”";
}

void ZVChannelListTableViewCell::updateViews() {
    if (!channelModel_) return;
    const auto& channel = *channelModel_;
    const double W = screenWidth();

    zor_setImageWithURLKeepingPlaceholder(
        imageViewAvatar_, ZVHelp::imageUrl80_80(channel.channelIconUrl).value_or(""),
        gfx::Image::named("headpic_defult"));

    const auto icon = kindIconName(channel);
    // An empty name clears the image. The frame is still reset, so the indent below alone decides
    // whether text flows past the icon.
    imageViewIcon_->setImage(icon.empty() ? nullptr : gfx::Image::named(icon));
    imageViewIcon_->setFrame({kLeft, 17, iconSize_.width, iconSize_.height});

    // The first line starts right of the kind icon when one shows.
    const double indent = icon.empty() ? 0 : iconSize_.width + 2;
    gfx::ParagraphStyle paragraph;
    paragraph.lineSpacing = 3;
    paragraph.firstLineHeadIndent = indent;
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::boldSystemFont(14);
    attributes.paragraphStyle = paragraph;
    labelContent_->setAttributedText(gfx::AttributedString(summaryText(channel), attributes));
    const auto box = initialContentFrame().size;
    // The height is left practically unbounded, so the label's two-line limit decides the fitted
    // height.
    const auto fitted = labelContent_->sizeThatFits({box.width, 1e6});
    // The indent is added back to the fitted width and capped at the box. Example: fitted 150 with
    // indent 20 gives 170; fitted 230 gives 235.
    labelContent_->setFrame(
        {kLeft, kTop, std::min(fitted.width + indent, box.width), fitted.height});

    labelTitle_->setText(channel.channelTitle.value_or(""));
    labelTitle_->sizeToFit();
    const auto title = labelTitle_->frame().size;
    // The title's bottom edge sits on kLineBottom: a 15-point-high label gets y = 56.
    labelTitle_->setFrame({kLeft, kLineBottom - title.height, title.width, title.height});

    // Whole seconds: times that differ only in milliseconds read the same.
    const long long seconds = channel.channelLastUpdateTime.value_or(0) / 1000;
    // A missing update time becomes 0, the date at the epoch.
    labelTime_->setText(
        MHPrettyDate::prettyDateFromDate(foundation::Date(static_cast<double>(seconds)), 5));
    labelTime_->sizeToFit();
    const auto time = labelTime_->frame().size;
    // The time label's right edge stays 12 points inside the screen's edge, whatever the text's
    // width.
    labelTime_->setFrame({W - 12 - time.width, kLineBottom - time.height, time.width, time.height});

    // A missing or zero hasNew hides the orange dot.
    viewAttention_->setHidden(channel.hasNew.value_or(0) == 0);
}
