#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>

#include "feed/screens/ZVPostCellVideo.h"
#include "platform/av/FrameSource.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace chantest {

// Video cells against a 2 s, 25 frames a second, 160 x 120 clip whose
// frames carry their index; counts the playing-video announcements.
class VideoCellFixture : public ChannelScreenTest {
  protected:
    int playingAnnouncements = 0;
    foundation::NotificationCenter::Token token =
        foundation::NotificationCenter::defaultCenter().addObserver(
            ZVPostCellVideo::kPlayingVideoNotification, {},
            [this](const foundation::Notification&) { ++playingAnnouncements; });

    // Made once per test; fastStart puts the index first, for downloads.
    std::filesystem::path clip(bool fastStart = false) {
        const auto path = home.path() / (fastStart ? "clip-fast.mp4" : "clip.mp4");
        if (std::filesystem::exists(path)) return path;
        zvtest::VideoFixture fixture;
        fixture.withAudio = false;
        fixture.marksFrames = true;
        fixture.fastStart = fastStart;
        return zvtest::makeVideo(path, fixture);
    }
    // A server video post whose file was made on this device.
    std::shared_ptr<ZVPostModel> localPost(long long postId, const json& extra = json::object()) {
        json fields = {{"resourceUrl", "http://video.invalid/" + std::to_string(postId) + ".mp4"},
                       {"coverUrl", "http://video.invalid/cover.jpg"}};
        fields.update(extra);
        auto p = post(postId, 1, fields);
        p->localResourcePath = clip().string();
        return p;
    }
    std::shared_ptr<ZVPostCellVideo> make() {
        return ZVPostCellFrame::create<ZVPostCellVideo>(ZVPostCellVideo::kReuseIdentifier);
    }
    // A cell at the top of the root screen.
    std::shared_ptr<ZVPostCellVideo> shown(const std::shared_ptr<ZVPostModel>& p) {
        auto cell = make();
        cell->setPostModel(p);
        cell->setFrame({0, 0, 375, ZVPostCellVideo::getCellHeight(*p)});
        root->view()->addSubview(cell);
        window.runUntilIdle();
        return cell;
    }
    bool untilReady(ZVPostCellVideo& cell) {
        return until([&] {
                   return cell.avPlayer() &&
                          cell.avPlayer()->status() != av::Player::Status::Unknown;
               }) &&
               cell.avPlayer()->status() == av::Player::Status::ReadyToPlay;
    }
    // Waits until the post's play count has been sent n times.
    bool untilPlayCounts(long long postId, std::size_t n) {
        const auto path = "/post/" + std::to_string(postId) + "/addPlayedCount";
        return until([&] { return server.requests(path).size() >= n; }) &&
               server.requests(path).size() == n;
    }
    // The index of the frame the cell's layers show now; -1 for none.
    static int shownFrame(ZVPostCellVideo& cell) {
        if (!cell.avPlayer()) return -1;
        auto source = cell.avPlayer()->currentItem()->frameSource();
        if (!source) return -1;
        auto picture = source->frameAt(cell.avPlayer()->currentTime());
        return picture ? zvtest::readFrameMark(*picture) : -1;
    }
};

}  // namespace chantest
