// Every kind of row on both sides, with the reply and system rows, rendered
// to PNG for a person to look at (ZORVEL_SCREENSHOT_DIR keeps the files);
// nothing here compares pixels.
#include <gtest/gtest.h>

#include "feed/ZVReplyModel.h"
#include "messaging/ZVSystemMessage.h"
#include "platform/foundation/Date.h"
#include "platform/ui/render/Screenshot.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"

namespace rowstest {
namespace {

class MessageRowsScreenshotTest : public MessageRowsTest {
  protected:
    // Waits one second on the test clock with a condition that is never true, so fixture images
    // can arrive. It then runs the window until idle, writes the PNG and reads it back to check
    // the file decodes as an image.
    void shoot(const std::string& name) {
        // Avatars and pictures come from the fixture server.
        time.waitFor([] { return false; }, 1.0);
        window().runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window().window(), path.string())) << path;
        ASSERT_TRUE(gfx::Image::fromFile(path.string())) << path;
    }
    template <class T>
    std::shared_ptr<T> text(std::shared_ptr<T> m, const std::string& content) {
        m->content = content;
        return m;
    }
    // Own messages without a messageId carry send status 1 and 2, and there is a received picture
    // and an own picture, between two time separators.
    std::vector<Row> conversation() {
        const long long now = foundation::nowMilliseconds();
        auto sending = text(own<ZVNormalMessage>(), "我在路上了，大概还要二十分钟，你们先点菜吧！");
        sending->messageId.reset();
        sending->setSendStatus(1);
        auto failed = text(own<ZVNormalMessage>(), "好的");
        failed->messageId.reset();
        failed->setSendStatus(2);
        auto picture = received<ZVNormalMessage>();
        picture->resourceType = ZVMessageResourcePicture;
        picture->resourceUrl = imageUrl("beach.png");
        picture->content = "海边的日落";
        auto ownPicture = own<ZVEventPictureMessage>();
        ownPicture->resourceUrl = imageUrl("mine.png");
        // The separators are an hour apart. The respond row's time is now, cut to whole seconds,
        // plus 90,061 s (1 day, 1 hour, 1 minute and 1 second), then turned back into
        // milliseconds.
        return {
            timeRow(std::make_shared<ZVSystemMessageTime>(now - 3'600'000)),
            textRow(text(received<ZVNormalMessage>(), "你好，今天去哪里玩？")),
            textRow(sending),
            textRow(failed),
            textRow(gift("送给你一个小熊 ×1")),
            pictureRow(picture),
            pictureRow(ownPicture),
            respondRow(std::make_shared<ZVSystemMessageRespond>(
                std::nullopt, picture, (now / 1000 + 90'061) * 1000, 0, "tok")),
            timeRow(std::make_shared<ZVSystemMessageTime>(now)),
        };
    }
    // Calls include one of 65,999 ms, a millisecond under 66 s; a read one that can be replayed;
    // one with resourceDownloadStatus 1; and own voice and video. The tickets are one received and
    // one own already responded to.
    std::vector<Row> calls() {
        auto missed = received<ZVEventVoiceMessage>();
        missed->resourceDuration = 65'999;
        auto answered = received<ZVEventVoiceMessage>(6);
        answered->resourceDuration = 12'000;
        answered->hasRead = true;
        answered->setCanRepeatRead(true);
        auto preparing = received<ZVEventVoiceMessage>();
        preparing->resourceDownloadStatus = 1;
        preparing->resourceDuration = 3'000;
        auto ownVoice = own<ZVEventVoiceMessage>();
        ownVoice->resourceDuration = 8'000;
        auto video = received<ZVEventVideoMessage>(6);
        video->resourceDuration = 30'000;
        auto seen = received<ZVEventVideoMessage>();
        seen->hasRead = true;
        seen->resourceDuration = 45'000;
        auto ownVideo = own<ZVEventVideoMessage>();
        ownVideo->resourceDuration = 21'000;
        auto ticket = received<ZVTicketMessage>();
        auto obtained = own<ZVTicketMessage>();
        obtained->hasRespond = true;
        return {voiceRow(missed),   voiceRow(answered), voiceRow(preparing),
                voiceRow(ownVoice), videoRow(video),    videoRow(seen),
                videoRow(ownVideo), ticketRow(ticket),  ticketRow(obtained)};
    }
    // Stories with 6 and 12 pages, cards from both sides, and a text reply and a picture reply
    // from users 7 and 8.
    std::vector<Row> eventsAndReplies() {
        auto story = received<ZVEventStoryMessage>();
        story->pageCount = 6;
        story->resourceUrl = imageUrl("story.png");
        auto ownStory = own<ZVEventStoryMessage>();
        ownStory->pageCount = 12;
        ownStory->resourceUrl = imageUrl("story2.png");
        auto textReply = std::make_shared<ZVReplyModel>();
        textReply->uid = 7;
        textReply->content = "这张照片拍得真好看，在哪里拍的？";
        auto pictureReply = std::make_shared<ZVReplyModel>();
        pictureReply->uid = 8;
        pictureReply->resourceUrl = imageUrl("reply.png");
        return {storyRow(story),     storyRow(ownStory),      cardRow(card(false)),
                cardRow(card(true)), textReplyRow(textReply), pictureReplyRow(pictureReply)};
    }
};

// Each show replaces the rows before the next shot, and the last shot repeats the conversation on
// a 320-wide screen.
TEST_F(MessageRowsScreenshotTest, EveryKindOfRow) {
    show(conversation(), 375, 860);
    shoot("message_rows_conversation.png");
    show(calls(), 375, 760);
    shoot("message_rows_calls.png");
    show(eventsAndReplies(), 375, 760);
    shoot("message_rows_events.png");
    show(conversation(), 320, 860);
    shoot("message_rows_conversation_320.png");
}

}  // namespace
}  // namespace rowstest
