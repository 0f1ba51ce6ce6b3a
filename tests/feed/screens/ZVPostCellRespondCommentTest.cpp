/*
 * Tests for the reply cell, which shows the comment being answered on an inner card and then a
 * text or voice answer. They check heights for each mix of comment and answer, the voice row's
 * length label and spacing, and playback: play, pause, resume, restart, errors, which URLs may
 * play, and pausing for other media. They also cover tapping the commenter and how a publish error
 * looks. The fixture records every voice-playing notification, serves a generated two-second AAC
 * tone, and shows cells in the root view sized by getCellHeight.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "feed/ZVChannelCommentModel.h"
#include "feed/screens/ZVPostCellRespondComment.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "ui/NSString+Helpers.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVNickNameView.h"

namespace {

using chantest::postJson;
using json = nlohmann::json;
using zvtest::FixtureReply;
using Cell = ZVPostCellRespondComment;

// Route for the served tone; serveVoice returns its full URL.
constexpr const char* kVoicePath = "/voice/1.aac";

// A live comment by uid 21; entries in extra replace or add fields through update.
json comment(const json& extra = json::object()) {
    json c = {{"id", 3},      {"content", "你的频道真好看，什么时候更新下一期？"},
              {"uid", 21},    {"nickName", "小白"},
              {"mStatus", 1}, {"avatarUrl", "http://avatar.zorvel.invalid/21.jpg"}};
    c.update(extra);
    return c;
}

class PostCellRespondCommentTest : public chantest::ChannelScreenTest {
  protected:
    std::vector<std::string> voiceAnnouncements;
    // Held as a member for the fixture's life. It records the postId of each voice-playing
    // announcement, or "?" when the model or its id is missing.
    foundation::NotificationCenter::Token voiceToken =
        foundation::NotificationCenter::defaultCenter().addObserver(
            ZVPostCellVideo::kPlayingVoiceNotification, {},
            [this](const foundation::Notification& n) {
                auto post = n.userInfo.object<ZVPostModel>("postModel");
                voiceAnnouncements.push_back(post && post->postId ? std::to_string(*post->postId)
                                                                  : "?");
            });

    static std::shared_ptr<ZVPostModel> reply(long long postId, const json& extra) {
        return chantest::post(postId, ZVPostModel::Reply, extra);
    }
    // y lets a second cell sit lower, as in the pausing test at 300.
    std::shared_ptr<Cell> shown(const std::shared_ptr<ZVPostModel>& p, double y = 0) {
        auto cell = ZVPostCellFrame::create<Cell>(Cell::kReuseIdentifier);
        cell->setFrame({0, y, 375, Cell::getCellHeight(*p)});
        cell->setPostModel(p);
        root->view()->addSubview(cell);
        window.runUntilIdle();
        return cell;
    }
    // A two-second tone as raw AAC, served by the fixture server.
    std::string serveVoice(const char* path = kVoicePath) {
        const auto file = zvtest::makeToneFile(home.path() / "answer.aac", "adts", "aac", 2.0);
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        server.on("GET", path, FixtureReply::text(bytes, "audio/aac"));
        return server.url(path);
    }
    // Resource type 2 marks a voice answer, here two seconds long, answering a live comment.
    std::shared_ptr<ZVPostModel> voiceReply(long long postId, const std::string& url) {
        return reply(postId, {{"resourceType", 2},
                              {"resourceUrl", url},
                              {"resourceDuration", 2000},
                              {"referenceCmtBody", comment()}});
    }
    bool tapVoice(Cell& cell) { return window.tap(cell.voiceSpace()); }
    // True once the cell has a player and that player has reached Playing.
    bool untilPlaying(Cell& cell) {
        return until([&] {
            return cell.audioPlayer() && cell.audioPlayer()->state() == av::StreamingState::Playing;
        });
    }
    // Names the play icon by comparing it with the two known images; any other image gives "?".
    static std::string iconOf(Cell& cell) {
        const auto& image = cell.voicePlayIcon()->image();
        if (image == gfx::Image::named("voicereply_stop")) return "stop";
        if (image == gfx::Image::named("voicereply_play")) return "play";
        return "?";
    }
};

// The card ends 22 above the row's foot; the inner card and the answer block
// follow what they show.
TEST_F(PostCellRespondCommentTest, HeightsFollowTheCommentAndTheAnswer) {
    // commentCard -1 means the comment text's label height + 78; 0 means no comment card; 66 is a
    // deleted comment. The row is worked out below unless fixed: empty text gives 66 + 104 = 170,
    // and a voice answer with no comment gives 144.
    const std::string answer = "谢谢支持！下一期周末就上，敬请期待，也欢迎多提意见。";
    struct Case {
        const char* name;
        json extra;
        double commentCard;  // -1: the comment text + 78
        double row;          // -1: as the laid-out labels say
    };
    const std::vector<Case> cases = {
        {"text answer to a comment",
         {{"content", answer}, {"referenceCmtBody", comment()}},
         -1,
         -1},
        {"text answer without a comment", {{"content", answer}}, 0, -1},
        {"deleted comment",
         {{"content", answer}, {"referenceCmtBody", comment({{"status", -1}})}},
         66,
         -1},
        {"empty text",
         {{"content", ""}, {"referenceCmtBody", comment({{"status", -1}})}},
         66,
         66 + 104},
        {"voice, no comment",
         {{"resourceType", 2}, {"resourceDuration", 5000}},
         0,
         7 + 15 + 20 + 12 + 90},
        {"voice, deleted comment",
         {{"resourceType", 2}, {"referenceCmtBody", comment({{"status", -1}})}},
         66,
         66 + 7 + 15 + 20 + 12 + 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = reply(1, c.extra);
        auto cell = shown(p);
        const double rowHeight = Cell::getCellHeight(*p);
        const double commentCard = cell->commentSpaceView()->frame().height();
        // Heights are measured; the labels show them rounded up to points.
        const double H = isNull(p->content) || p->resourceType == 2
                             ? 0
                             : ZVPostCellFrame::measureContent(*p->content, 280);
        if (H > 0) {
            EXPECT_NEAR(cell->labelContent()->frame().height(), H, 1);
        }
        if (c.commentCard < 0) {
            EXPECT_NEAR(commentCard - 78, cell->labelCommentContent()->frame().height(), 1);
            EXPECT_GT(commentCard, 78 + 13);
        } else {
            EXPECT_EQ(commentCard, c.commentCard);
        }
        // In every case the card ends 22 points above the row's foot.
        EXPECT_EQ(cell->postContentView()->frame().maxY() + 22, rowHeight);
        if (c.row >= 0) {
            EXPECT_EQ(rowHeight, c.row);
        } else {
            // For example, a deleted comment (66) and text H gives a row of H + 190.
            EXPECT_DOUBLE_EQ(rowHeight, commentCard + H + 124);
            if (!p->respondCommentModel) {
                // With no comment, the answer text starts 22 from the top.
                EXPECT_EQ(cell->labelContent()->frame().y(), 22);
            }
        }
        const bool deleted = p->respondCommentModel && p->respondCommentModel->status == -1;
        EXPECT_EQ(cell->avatarViewComment()->isHidden(), deleted);
        EXPECT_EQ(cell->nickNameViewComment()->isHidden(), deleted);
        if (deleted) {
            EXPECT_EQ(cell->labelCommentContent()->text(), "留言已经被删除");
            const auto label = cell->labelCommentContent()->frame();
            // The deleted-comment notice is centred in its 66-point card: midY 33.
            EXPECT_DOUBLE_EQ(label.midY(), 33);
            EXPECT_DOUBLE_EQ(label.midX(), cell->commentSpaceView()->bounds().midX());
        }
        if (p->resourceType == 2) {
            // The voice row starts 7 + 12 below the comment card.
            EXPECT_EQ(cell->voiceSpace()->frame().y(), commentCard + 7 + 12);
        }
        cell->removeFromSuperview();
    }
}

TEST_F(PostCellRespondCommentTest, VoiceRowShowsTheLengthWithEqualGaps) {
    struct Case {
        long long ms;
        const char* shown;
    };
    // 65,400 ms shows 01:05 with the fraction dropped. 3,723,000 ms is 1 h 2 min 3 s and gains an
    // hours field. 999 ms shows 00:00.
    for (const auto& c : {Case{65'400, "01:05"}, Case{3'723'000, "01:02:03"}, Case{999, "00:00"}}) {
        SCOPED_TRACE(c.shown);
        auto cell = shown(reply(1, {{"resourceType", 2}, {"resourceDuration", c.ms}}));
        EXPECT_EQ(cell->labelVoiceTime()->text(), c.shown);
        // Left edge, icon, wave, time and right edge, in the card's coordinates.
        const auto row = cell->voiceSpace()->frame();
        const double icon = row.x() + cell->voicePlayIcon()->frame().maxX();
        const double wave = row.x() + cell->voiceWave()->frame().x();
        const double waveEnd = row.x() + cell->voiceWave()->frame().maxX();
        const double time = row.x() + cell->labelVoiceTime()->frame().x();
        const double end = row.x() + cell->labelVoiceTime()->frame().maxX();
        const double card = cell->postContentView()->frame().width();
        // The gaps from icon to wave, from wave to time and from time to the card's edge all equal
        // the row's left inset.
        EXPECT_NEAR(wave - icon, row.x(), 1e-9);
        EXPECT_NEAR(time - waveEnd, row.x(), 1e-9);
        EXPECT_NEAR(card - end, row.x(), 1e-9);
        cell->removeFromSuperview();
    }
}

TEST_F(PostCellRespondCommentTest, VoicePlaysPausesResumesAndStartsAfreshAfterTheEnd) {
    auto cell = shown(voiceReply(1, serveVoice()));
    ASSERT_TRUE(tapVoice(*cell));
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_EQ(iconOf(*cell), "stop");
    EXPECT_TRUE(cell->voiceWave()->isAnimating());
    // The first tap announces voice playing once, for post 1.
    EXPECT_EQ(voiceAnnouncements, std::vector<std::string>{"1"});
    ASSERT_TRUE(untilPlaying(*cell));
    shoot("reply_cell_voice_playing.png");

    window.advance(0.5);
    // After half a second, a tap pauses and stops the wave.
    ASSERT_TRUE(tapVoice(*cell));
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_EQ(iconOf(*cell), "play");
    EXPECT_FALSE(cell->voiceWave()->isAnimating());
    auto player = cell->audioPlayer();
    ASSERT_TRUE(player);
    const double pausedAt = player->progress();

    ASSERT_TRUE(tapVoice(*cell));
    // The same player comes back and the post is announced again.
    EXPECT_EQ(cell->audioPlayer(), player);  // resumed, not restarted
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_EQ(voiceAnnouncements, (std::vector<std::string>{"1", "1"}));
    ASSERT_TRUE(untilPlaying(*cell));
    EXPECT_GE(player->progress(), pausedAt);

    // To the end: the player goes on a later turn; the next tap plays anew.
    window.advance(3);
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_EQ(iconOf(*cell), "play");
    EXPECT_FALSE(cell->audioPlayer());
    ASSERT_TRUE(tapVoice(*cell));
    ASSERT_TRUE(cell->audioPlayer());
    EXPECT_NE(cell->audioPlayer(), player);
    ASSERT_TRUE(untilPlaying(*cell));
    EXPECT_LT(cell->audioPlayer()->progress(), 0.5);
}

TEST_F(PostCellRespondCommentTest, AnErrorReturnsTheIconAndKeepsThePlayer) {
    auto cell = shown(voiceReply(1, serveVoice()));
    ASSERT_TRUE(tapVoice(*cell));
    ASSERT_TRUE(untilPlaying(*cell));
    auto player = cell->audioPlayer();
    // The error is fed straight to the cell: the icon returns to play, but the player object stays
    // after idle.
    cell->unexpectedError(*player, av::StreamingErrorCode::DataSource);
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_EQ(iconOf(*cell), "play");
    window.runUntilIdle();
    EXPECT_EQ(cell->audioPlayer(), player);
}

// Only a server address is ever opened: an empty one, a local file or
// another scheme from post data leaves the cell as it was.
TEST_F(PostCellRespondCommentTest, OnlyServerAddressesPlay) {
    const auto local = zvtest::makeToneWav(home.path() / "local.wav");
    // An empty URL, a bare path, a file URL and an ftp URL each leave the cell without a player,
    // and nothing is announced.
    for (const std::string& url : {std::string(), local.string(), "file://" + local.string(),
                                   std::string("ftp://example.test/a.aac")}) {
        SCOPED_TRACE(url);
        auto cell = shown(voiceReply(1, url));
        ASSERT_TRUE(tapVoice(*cell));
        EXPECT_FALSE(cell->isPlaying());
        EXPECT_FALSE(cell->audioPlayer());
        EXPECT_EQ(iconOf(*cell), "play");
        cell->removeFromSuperview();
    }
    EXPECT_TRUE(voiceAnnouncements.empty());
}

// One medium at a time: another post's voice or video pauses the cell, its
// own post's does not; the page's stop-all pauses it and a tap resumes;
// reuse silences it at once.
TEST_F(PostCellRespondCommentTest, PausesForEveryOtherMedium) {
    const std::string url = serveVoice();
    auto first = shown(voiceReply(1, url));
    auto second = shown(voiceReply(2, url), 300);
    auto& centre = foundation::NotificationCenter::defaultCenter();

    // Starting the second cell pauses the first.
    ASSERT_TRUE(tapVoice(*first));
    ASSERT_TRUE(tapVoice(*second));
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(iconOf(*first), "play");
    EXPECT_TRUE(second->isPlaying());

    struct Case {
        const char* name;
        const char* notification;
        json post;  // null: no user info
        bool pauses;
    };
    // Each case re-taps the second cell if the previous case paused it. A video with the same post
    // id 2 and a voice notification without user info leave it playing, while stop-all pauses it.
    const std::vector<Case> cases = {
        {"video of another post", ZVPostCellVideo::kPlayingVideoNotification,
         postJson(9, ZVPostModel::Video), true},
        {"video of the same post id", ZVPostCellVideo::kPlayingVideoNotification,
         postJson(2, ZVPostModel::Video), false},
        {"voice without user info", ZVPostCellVideo::kPlayingVoiceNotification, nullptr, false},
        {"stop all", ZVPostCellVideo::kStopAllPlayingNotification, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!second->isPlaying()) {
            ASSERT_TRUE(tapVoice(*second));
        }
        if (c.post.is_null())
            centre.post(c.notification);
        else
            centre.post(c.notification, {},
                        {{"postModel", ZVPostModel::initWithDictionary(c.post)}});
        EXPECT_EQ(second->isPlaying(), !c.pauses);
    }
    // Paused by the page (its board opening, say), the next tap resumes.
    auto paused = second->audioPlayer();
    // After stop-all, a tap resumes the paused player instead of making a new one.
    ASSERT_TRUE(tapVoice(*second));
    EXPECT_TRUE(second->isPlaying());
    EXPECT_EQ(second->audioPlayer(), paused);
    // The same post by localId.
    auto same = voiceReply(5, url);
    same->localId = "L5";
    auto third = shown(same);
    ASSERT_TRUE(tapVoice(*third));
    auto copy = chantest::post(77, ZVPostModel::Video);
    copy->localId = "L5";
    // A video post with a different id but the same localId, L5, does not pause the third cell.
    centre.post(ZVPostCellVideo::kPlayingVideoNotification, {}, {{"postModel", copy}});
    EXPECT_TRUE(third->isPlaying());

    // Reuse stops playback and drops the player at once.
    third->prepareForReuse();
    EXPECT_FALSE(third->isPlaying());
    EXPECT_FALSE(third->audioPlayer());
    EXPECT_EQ(iconOf(*third), "play");
}

TEST_F(PostCellRespondCommentTest, CommenterAndMembershipTaps) {
    auto withComment = shown(reply(1, {{"content", "好"}, {"referenceCmtBody", comment()}}));
    ASSERT_TRUE(window.tap(withComment->avatarViewComment()));
    // Tapping the avatar or the nickname each log "avatar 21", the commenter's uid.
    ASSERT_TRUE(window.tap(withComment->nickNameViewComment()->labelNickName()));
    ASSERT_FALSE(withComment->nickNameViewComment()->membershipIcon()->isHidden());
    ASSERT_TRUE(window.tap(withComment->nickNameViewComment()->membershipIcon()));
    EXPECT_EQ(events->log, (std::vector<std::string>{"avatar 21", "avatar 21", "membership"}));
    shoot("reply_cell_text.png");

    events->log.clear();
    withComment->removeFromSuperview();
    auto without = shown(reply(2, {{"content", "好"}}));
    // With no comment on the post, the avatar handler logs nothing.
    without->onCommentUserAvatarClick();
    EXPECT_TRUE(events->log.empty());
}

TEST_F(PostCellRespondCommentTest, APublishErrorShowsTheFailedLookOnly) {
    auto mine = reply(1, {{"content", "回复"}, {"referenceCmtBody", comment({{"status", -1}})}});
    mine->localId = "L1";
    mine->localStatus = ZVPostModel::Publishing;
    auto cell = shown(mine);
    auto reported = reply(1, {{"content", "回复"}});
    reported->localId = "L1";
    // The error names a different model that shares localId L1. The cell shows the failed label,
    // but mine's localStatus stays Publishing.
    zvbus::broadcast<ZVPostChannelManagerDelegate>([&](ZVPostChannelManagerDelegate& d) {
        d.onPublishPostError(foundation::Error{"网络请求错误", -1}, reported);
    });
    EXPECT_FALSE(cell->labelFailed()->isHidden());
    EXPECT_EQ(mine->localStatus, ZVPostModel::Publishing);
    // Set to Published and handed to the cell again before the screenshot.
    mine->localStatus = ZVPostModel::Published;
    cell->setPostModel(mine);
    shoot("reply_cell_deleted_comment.png");
}

}  // namespace
