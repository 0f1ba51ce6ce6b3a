#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/messaging/MessagingTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"

class ZVReplyModel;
class ZVSystemMessageRespond;
class ZVSystemMessageTime;

namespace rowstest {

// One row of the test table: which cell, how high, how to fill it.
struct Row {
    std::string identifier;
    double height = 44;
    std::function<void(ui::TableViewCell&)> configure;
};

Row textRow(const std::shared_ptr<ZVMessage>& message);
Row pictureRow(const std::shared_ptr<ZVMessage>& message);
Row voiceRow(const std::shared_ptr<ZVMessage>& message);
Row videoRow(const std::shared_ptr<ZVMessage>& message);
Row ticketRow(const std::shared_ptr<ZVTicketMessage>& message);
Row storyRow(const std::shared_ptr<ZVEventStoryMessage>& message);
Row cardRow(const std::shared_ptr<ZVPersonalCardMessage>& message);
Row textReplyRow(const std::shared_ptr<ZVReplyModel>& reply);
Row pictureReplyRow(const std::shared_ptr<ZVReplyModel>& reply);
Row timeRow(const std::shared_ptr<ZVSystemMessageTime>& time);
Row respondRow(const std::shared_ptr<ZVSystemMessageRespond>& respond);

// A plain screen with one table of message rows, the cells registered under
// the conversation screen's reuse identifiers.
class RowsScreen : public ui::ViewController {
  public:
    explicit RowsScreen(std::vector<Row> rows);
    ~RowsScreen() override;
    void viewDidLoad() override;

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::TableViewCell> cell(long row) const;
    template <class Cell>
    std::shared_ptr<Cell> cellAs(long row) const {
        return std::dynamic_pointer_cast<Cell>(cell(row));
    }

  private:
    class Source;
    std::shared_ptr<Source> source_;
};

// Notes every cell-to-screen call, in order, with its arguments.
class ConversationRecorder : public ZVConversationMessageDelegate {
  public:
    void OnMessageAvatarClick(std::optional<long long> uid) override;
    void OnMessageRespond(const std::shared_ptr<ZVSystemMessageRespond>& respond) override;
    void OnMessageOpenStory(std::optional<long long> eventId) override;
    void OnMessageOpenPicture(const std::shared_ptr<ZVMessage>& message,
                              const std::optional<std::string>& picturePath,
                              gfx::ImagePtr imageThumb, const std::shared_ptr<ui::View>& view,
                              std::optional<long long> eventId) override;
    void OnMessageObtainTicket(const std::shared_ptr<ZVTicketMessage>& message) override;
    void OnMessageReply(const std::shared_ptr<UserInfo>& userInfo) override;
    void OnMessageOpenVoice(const std::shared_ptr<ZVMessage>& message) override;
    void OnMessagePersonalCard(const std::shared_ptr<ZVPersonalCardMessage>& message) override;
    void OnMessageOpenVideo(const std::shared_ptr<ZVMessage>& message) override;

    std::vector<std::string> log;
    std::shared_ptr<ZVMessage> lastMessage;
    std::shared_ptr<ZVSystemMessageRespond> lastRespond;
    std::shared_ptr<UserInfo> lastUser;
    std::optional<std::string> lastPicturePath;
    std::shared_ptr<ui::View> lastView;
    // What the screen does when asked for a ticket.
    std::function<void(const std::shared_ptr<ZVTicketMessage>&)> onObtain;
};

// A signed-in user (uid 42) with the messaging core open, the bundle's
// artwork, and the fixture server answering every user record
// ("/user/<uid>": nickname "用户<uid>", avatar "/avatar/<uid>.png") and every
// image under "/avatar/" and "/img/" with a PNG of a colour of its own.
class MessageRowsTest : public msgtest::MessagingTest {
  protected:
    MessageRowsTest();
    ~MessageRowsTest() override;

    // Shows the rows in a window of that width.
    RowsScreen& show(std::vector<Row> rows, double width = 375, double height = 667);
    ui::testing::TestWindow& window() { return *window_; }

    // A received message of sender 5 with a server id, made now.
    template <class T>
    std::shared_ptr<T> received(long long sender = 5) {
        auto m = std::make_shared<T>();
        fillReceived(*m, sender);
        return m;
    }
    // An own message already accepted by the server.
    template <class T>
    std::shared_ptr<T> own() {
        auto m = std::make_shared<T>();
        fillOwn(*m);
        return m;
    }
    static std::shared_ptr<ZVReceiveGiftMessage> gift(const std::string& text);
    static std::shared_ptr<ZVPersonalCardMessage> card(bool own);

    std::string imageUrl(const std::string& name) const { return server.url("/img/" + name); }
    std::string avatarUrl(long long uid) const;
    // The image at that path answers only when the server releases it.
    void stallImage(const std::string& path);
    // The colour the fixture server paints a path's image with.
    static gfx::Color colourOf(const std::string& path);
    // Pumps the main queue until the image view (or button) shows an image
    // of that colour.
    bool waitForColour(const std::function<gfx::ImagePtr()>& image, const gfx::Color& colour);

    zvtest::NamedImages images;
    std::shared_ptr<ConversationRecorder> taps = std::make_shared<ConversationRecorder>();
    std::unique_ptr<ui::testing::TestWindow> window_;

  private:
    void fillReceived(ZVMessage& m, long long sender);
    void fillOwn(ZVMessage& m);
    int nextId_ = 1;
};

}  // namespace rowstest
