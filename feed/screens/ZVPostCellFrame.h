#pragma once

#include <memory>
#include <optional>
#include <string>

#include "feed/ZVPostChannelManager.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewCell.h"

class ZVAvatarView;
class ZVPostModel;
class ZVPriceView;

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class ProgressView;
}  // namespace ui

// The frame every post cell of the channel page shares: the author row, the
// white card holding the member's content, the like pill and operate button
// at the card's bottom right, and the dark publish-status overlay over the
// card (publishing with its progress, or failed with retry and delete).
//
// A cell reports taps by broadcasting ZVChannelViewDelegate and follows the
// manager's ZVPostChannelManagerDelegate reports for its own post. Cells are
// made by create(), which registers them on the bus; they unregister when
// they go. Main thread only.
class ZVPostCellFrame : public ui::TableViewCell,
                        public ZVPostChannelManagerDelegate,
                        public ui::AlertViewDelegate {
  public:
    using PostPtr = std::shared_ptr<ZVPostModel>;

    // How the failed state is laid out: icon above the text, trash at the
    // media's bottom right; or icon left of the text, trash at the card's.
    enum class FailedLayout { Stacked, Inline };

    // A member cell, built and registered as an observer of the manager.
    template <class Cell>
    static std::shared_ptr<Cell> create(const std::string& reuseIdentifier) {
        auto cell = std::make_shared<Cell>(reuseIdentifier);
        cell->initViews();
        cell->registerOnBus();
        return cell;
    }

    explicit ZVPostCellFrame(const std::string& reuseIdentifier);
    ~ZVPostCellFrame() override;

    // The card's width: the screen's width less 65.
    static double cardWidth();
    // The largest side a picture or video may have, in pixels, and the
    // longest side's ratio to the shortest that a card shows.
    static constexpr double kMaxMediaPixels = 100000;
    static constexpr double kMaxMediaAspect = 5;
    // A card-wide media view's height: square unless the post gives a width
    // and height of 1 to kMaxMediaPixels, its ratio held to kMaxMediaAspect.
    static double aspectHeight(const ZVPostModel& post);
    // The post's text as cells draw and measure it: system font 15, line
    // spacing 4.
    static gfx::AttributedString contentText(const std::string& text);
    // A label for the post's text as every member shows it (a member may give
    // it its own font; the text's own font wins).
    static std::shared_ptr<ui::Label> makeContentLabel();
    // Height of the text in a box of the width and unlimited height, measured
    // with such a label: the very layout the member's label then draws.
    static double measureContent(const std::string& text, double width);
    // The same for the post's content (present), kept on the post per width.
    static double measureContent(const ZVPostModel& post, double width);

    void setPostModel(const PostPtr& post);
    const PostPtr& postModel() const { return postModel_; }
    // The post is the signed-in user's own.
    bool isMy() const;

    void updateViews();
    // The like pill and operate button; members add their own bottom bar.
    virtual void updateLike();
    // 0 published, 1 failed, 2 publishing; other values change nothing.
    virtual void updatePostPublishStatus(long long state);
    virtual void updateProgress(float progress);
    virtual void clearProgress();
    void prepareForReuse() override;

    // Actions, as the controls and recognisers call them.
    void onUserAvatarClick();
    void likeAction(gfx::Point pointInContentView);
    void onOperate();
    void onClickFailed();
    void onClickTrash();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // ZVPostChannelManagerDelegate.
    void onPublishPostFinish(const PostPtr& post) override;
    void onPublishPostError(const foundation::Error& error, const PostPtr& post) override;
    void onPublishPost(const PostPtr& post, const std::optional<std::string>& description,
                       float progress) override;
    void onPostUpdated(const PostPtr& post) override;

    const std::shared_ptr<ZVAvatarView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<ui::View>& postContentView() const { return postContentView_; }
    const std::shared_ptr<ui::Button>& likeSpace() const { return likeSpace_; }
    const std::shared_ptr<ui::ImageView>& btnLike() const { return btnLike_; }
    const std::shared_ptr<ui::Label>& labelLike() const { return labelLike_; }
    const std::shared_ptr<ui::Button>& operateSpace() const { return operateSpace_; }
    const std::shared_ptr<ui::View>& viewProgressBackground() const {
        return viewProgressBackground_;
    }
    // Progress figure, "%" sign and bar: none in the text cell.
    const std::shared_ptr<ui::Label>& lableProgress() const { return lableProgress_; }
    const std::shared_ptr<ui::Label>& lableProgressEx() const { return lableProgressEx_; }
    const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<ui::ImageView>& failedIcon() const { return failedIcon_; }
    const std::shared_ptr<ui::Label>& labelFailed() const { return labelFailed_; }
    const std::shared_ptr<ui::Button>& btnTrash() const { return btnTrash_; }
    bool retryTapAttached() const;

  protected:
    // Builds the frame: author row, card, the member's content
    // (initContentViews), like pill, operate button and overlay.
    void initViews();
    // The member's own views, added to the card.
    virtual void initContentViews() = 0;
    // Lays the member's content out after the author row and gives the card
    // its frame.
    virtual void layoutContent() = 0;
    virtual FailedLayout failedLayout() const = 0;
    // Runs last in updateViews, after the publish state.
    virtual void didUpdateViews() {}
    // Bottom of the media in the card, above which the stacked trash sits.
    virtual double mediaBottom() const { return postContentView_->bounds().height(); }
    // Whether the overlay shows the progress figure, "%" sign and bar.
    virtual bool showsProgressFigure() const { return true; }
    // The publishing state's own look, when not the figure (the text cell).
    virtual void showPublishing(bool shown) {}
    // Whether reuse clears the progress display.
    virtual bool clearsProgressOnReuse() const { return true; }

    std::shared_ptr<ui::TableViewCell> self();
    // A price tag in the cells' style whose taps call clickPrice.
    std::shared_ptr<ZVPriceView> makePriceView();
    // Pinned to the like pill's top, 7 in from the card's left, showing the
    // post's price; hidden without a price.
    void layoutPriceView(ZVPriceView& priceView);
    // A tap on the price of another user's post asks the page to unlock it.
    void clickPrice();
    static bool sameLocalId(const ZVPostModel& a, const ZVPostModel& b);
    static bool samePostId(const ZVPostModel& a, const ZVPostModel& b);

  private:
    void registerOnBus();
    void layoutAuthorRow();
    void layoutFailed();
    void layoutProgress();
    void setRetryTapAttached(bool attached);

    std::shared_ptr<ZVAvatarView> avatarView_;
    std::shared_ptr<ui::Label> labelNickName_;
    std::shared_ptr<ui::Label> labelTime_;
    std::shared_ptr<ui::View> postContentView_;
    std::shared_ptr<ui::Button> likeSpace_;
    std::shared_ptr<ui::ImageView> btnLike_;
    std::shared_ptr<ui::Label> labelLike_;
    std::shared_ptr<ui::Button> operateSpace_;
    std::shared_ptr<ui::ImageView> imageViewOperate_;
    std::shared_ptr<ui::View> viewProgressBackground_;
    std::shared_ptr<ui::Label> lableProgress_;
    std::shared_ptr<ui::Label> lableProgressEx_;
    std::shared_ptr<ui::ProgressView> progressView_;
    std::shared_ptr<ui::ImageView> failedIcon_;
    std::shared_ptr<ui::Label> labelFailed_;
    std::shared_ptr<ui::GestureRecognizer> failedGestureRecognizer_;
    std::shared_ptr<ui::Button> btnTrash_;
    PostPtr postModel_;
    bool registered_ = false;
};
