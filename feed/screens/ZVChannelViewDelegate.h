#pragma once

#include <memory>
#include <optional>

#include "app/ZVExtension.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

class ZVPostModel;
class ZVPostCellVideo;

namespace av {
class Player;
}
namespace ui {
class ImageView;
class Layer;
class TableViewCell;
class View;
}  // namespace ui

// What post cells report on the observer bus. Cells hold no reference to the
// page that shows them: every living channel page hears every cell and acts
// only while its own view is in a window. All operations are required; they
// arrive on the main queue, at once.
class ZVChannelViewDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVChannelViewDelegate";
    using PostPtr = std::shared_ptr<ZVPostModel>;
    using CellPtr = std::shared_ptr<ui::TableViewCell>;
    using VideoCellPtr = std::shared_ptr<ZVPostCellVideo>;

    virtual void onAvatarClick(std::optional<long long> uid) = 0;
    // The point is in the cell's content view.
    virtual void onLikeClick(gfx::Point point, const CellPtr& cell) = 0;
    virtual void onPostOperate(const PostPtr& post) = 0;
    virtual void onMembershipClick() = 0;
    // An observer may set limitPlay to keep the video from starting.
    virtual void onVideoWillPlay(const VideoCellPtr& cell, bool& limitPlay) = 0;
    virtual void onVideoPlaying(const VideoCellPtr& cell) = 0;
    virtual void onVideoPlayError(const VideoCellPtr& cell, const foundation::Error& error) = 0;
    virtual void onVideoStopPlay(const VideoCellPtr& cell) = 0;
    virtual void onVideoFullScreen(const VideoCellPtr& cell,
                                   const std::shared_ptr<ui::View>& videoView,
                                   const std::shared_ptr<av::Player>& player,
                                   const std::shared_ptr<ui::Layer>& playerLayerFullScreen) = 0;
    virtual void onLinkClick(const PostPtr& post) = 0;
    virtual void onClickPicture(const PostPtr& post,
                                const std::shared_ptr<ui::ImageView>& imageView) = 0;
    virtual void onClickVoice(const PostPtr& post) = 0;
    virtual void onClickReward(const PostPtr& post) = 0;
    virtual void onRewardVoteClick(const PostPtr& post) = 0;
    virtual void onClickAlbumPhoto(const PostPtr& post) = 0;
    virtual void onClickPriceForUnlock(const PostPtr& post, const CellPtr& cell) = 0;
    virtual void onClickDelete(const PostPtr& post, const CellPtr& cell) = 0;
};
