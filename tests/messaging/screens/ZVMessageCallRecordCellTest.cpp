// The voice and video call records: state, look, taps and refreshes.
#include <gtest/gtest.h>

#include "messaging/screens/ZVMessageVideoTableViewCell.h"
#include "messaging/screens/ZVMessageVoiceTableViewCell.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace rowstest {
namespace {

using ZVMessageCallRecordCellTest = MessageRowsTest;

enum class Setup { Missed, Answered, AnsweredReplay, Preparing, Own };

// Expected results for one call record. colour is the hex string for both the title and the time,
// and tapOpens says whether a tap on the message adds one entry to the tap log.
struct CallCase {
    Setup setup;
    bool video;
    std::string title;
    long bubbleType;
    std::string icon;  // empty: hidden
    const char* colour;
    bool tapOpens;
};

TEST_F(ZVMessageCallRecordCellTest, StateDecidesTitleBubbleIconAndTap) {
    // Received and unread is a missed call with bubble type 2. Read is answered, with bubble type
    // 0 and colour fff000. A repeatable read adds the list_repeat icon. A downloading recording
    // taps to nothing. Own voice and own video differ in title, bubble and icon.
    const CallCase cases[] = {
        {Setup::Missed, false, "未接来电", 2, "chat_icon_callback", "ffffff", true},
        {Setup::Answered, false, "已接来电", 0, "", "fff000", true},
        {Setup::AnsweredReplay, false, "已接来电", 0, "list_repeat", "fff000", true},
        {Setup::Preparing, false, "准备来电", 2, "", "ffffff", false},
        {Setup::Own, false, "Call", 2, "chat_icon_callback", "ffffff", true},
        {Setup::Missed, true, "未接视频来电", 2, "chat_video_unreceived", "ffffff", true},
        {Setup::Answered, true, "已接视频来电", 0, "chat_video_received", "fff000", true},
        {Setup::Own, true, "视频", 0, "chat_video_received", "ffffff", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The video message is wrapped as a ZVMessage pointer so both branches of the conditional
        // have one type.
        std::shared_ptr<ZVMessage> m =
            c.video ? std::shared_ptr<ZVMessage>(received<ZVEventVideoMessage>())
                    : received<ZVEventVoiceMessage>();
        // 65,999 must show as "01:05". Only 65 whole seconds count, which is 1 minute 5 seconds,
        // and the 999 is dropped rather than rounded up.
        m->resourceDuration = 65'999;
        switch (c.setup) {
            case Setup::Missed:
                break;
            case Setup::Answered:
                m->hasRead = true;
                break;
            case Setup::AnsweredReplay:
                m->hasRead = true;
                m->setCanRepeatRead(true);
                break;
            // The recording is still downloading.
            case Setup::Preparing:
                m->resourceDownloadStatus = 1;
                break;
            case Setup::Own:
                m->isSendFromMe = true;
                m->senderUid = msgtest::kMyUid;
                // Reading follows the video flag, so the own video case is read and the own voice
                // case is unread.
                m->hasRead = c.video;
                break;
        }
        auto& screen = show({c.video ? videoRow(m) : voiceRow(m)});
        auto cell = screen.cellAs<ZVMessageCallRecordCell>(0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->labelTitle()->text(), c.title);
        EXPECT_EQ(cell->labelTime()->text(), "01:05");
        EXPECT_EQ(cell->bubbleView()->bubbleType(), c.bubbleType);
        EXPECT_EQ(cell->labelTitle()->textColor(), colorWithHexColorString(c.colour, 1));
        EXPECT_EQ(cell->labelTime()->textColor(), colorWithHexColorString(c.colour, 1));
        EXPECT_EQ(ui::testing::isVisible(*cell->callImageView()), !c.icon.empty());
        if (!c.icon.empty()) {
            EXPECT_EQ(cell->callImageView()->image(), gfx::Image::named(c.icon));
        }
        // Clearing the log makes each case count only its own tap.
        taps->log.clear();
        // The tap lands in every case. Only the number of logged opens differs.
        EXPECT_TRUE(window().tap(cell->messageView()));
        EXPECT_EQ(taps->log.size(), c.tapOpens ? 1u : 0u);
    }
}

TEST_F(ZVMessageCallRecordCellTest, PlacementOfIconTitleAndDuration) {
    auto voice = received<ZVEventVoiceMessage>();
    auto video = own<ZVEventVideoMessage>();
    auto& screen = show({voiceRow(voice), videoRow(video)});
    auto v = screen.cellAs<ZVMessageCallRecordCell>(0);
    const gfx::Rect icon = v->callImageView()->frame();
    // For a received voice record, the icon ends at x 199, the title starts at 29, the time sits
    // 20 past the title's end, and the title is centred in a 48-high row.
    EXPECT_DOUBLE_EQ(icon.origin.x + icon.size.width, 199);
    EXPECT_DOUBLE_EQ(v->labelTitle()->frame().origin.x, 29);
    const gfx::Rect title = v->labelTitle()->frame();
    EXPECT_DOUBLE_EQ(v->labelTime()->frame().origin.x, title.origin.x + title.size.width + 20);
    EXPECT_DOUBLE_EQ(title.origin.y, (48 - title.size.height) / 2);

    auto w = screen.cellAs<ZVMessageCallRecordCell>(1);
    const gfx::Rect camera = w->callImageView()->frame();
    // For an own video record, the camera sits at x 10, the title 5 past it, and the time 15 past
    // the title.
    EXPECT_DOUBLE_EQ(camera.origin.x, 10);
    EXPECT_DOUBLE_EQ(w->labelTitle()->frame().origin.x, camera.origin.x + camera.size.width + 5);
    const gfx::Rect videoTitle = w->labelTitle()->frame();
    EXPECT_DOUBLE_EQ(w->labelTime()->frame().origin.x,
                     videoTitle.origin.x + videoTitle.size.width + 15);
}

TEST_F(ZVMessageCallRecordCellTest, OnlyACallStatusForTheShownMessageRefreshes) {
    auto m = received<ZVEventVoiceMessage>();
    auto& screen = show({voiceRow(m)});
    auto cell = screen.cellAs<ZVMessageVoiceTableViewCell>(0);
    EXPECT_EQ(cell->labelTitle()->text(), "未接来电");
    // Changing hasRead alone leaves the cell as it was. The cell only rereads the message on a
    // status refresh.
    m->hasRead = true;  // not shown until a refresh
    auto other = received<ZVEventVoiceMessage>();
    // A status change on a different message must not refresh this cell.
    other->setResourceCallStatus(2);
    settle();
    EXPECT_EQ(cell->labelTitle()->text(), "未接来电");
    // A status change on the shown message makes the cell pick up hasRead, so the title and the
    // status both switch to answered.
    m->setResourceCallStatus(2);
    settle();
    EXPECT_EQ(cell->labelTitle()->text(), "已接来电");
    EXPECT_EQ(cell->getVoiceMessageStatus(), ZVMessageCallRecordCell::Answered);
}

}  // namespace
}  // namespace rowstest
