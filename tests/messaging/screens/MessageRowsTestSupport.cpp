/*
 * Builds table rows for each kind of message cell and shows them on a bare screen, so tests can
 * render conversation cells outside the conversation screen and record what the cells report back.
 * Each row factory pairs a reuse identifier and a height computed up front with a lambda that
 * fills the dequeued cell. RowsScreen registers the cell classes under those identifiers, and its
 * Source serves the rows as a single list. MessageRowsTest starts a fixture server that answers
 * user records and paints every image with a colour derived from its path. It also registers a
 * ConversationRecorder as observer of the delegate calls and offers helpers to fill test messages,
 * stall images and wait for a painted colour.
 */
#include "tests/messaging/screens/MessageRowsTestSupport.h"

#include "account/UserInfo.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVReplyModel.h"
#include "messaging/ZVSystemMessage.h"
#include "messaging/screens/ZVMessageEventStoryTableViewCell.h"
#include "messaging/screens/ZVMessagePersonalCardTableViewCell.h"
#include "messaging/screens/ZVMessagePictureTableViewCell.h"
#include "messaging/screens/ZVMessageTextTableViewCell.h"
#include "messaging/screens/ZVMessageTicketTableViewCell.h"
#include "messaging/screens/ZVMessageVideoTableViewCell.h"
#include "messaging/screens/ZVMessageVoiceTableViewCell.h"
#include "messaging/screens/ZVSystemMessageRespondTableViewCell.h"
#include "messaging/screens/ZVSystemMessageTimeTableViewCell.h"
#include "platform/foundation/Date.h"
#include "platform/kits/imagecache/ImageCache.h"
#include "platform/ui/Screen.h"

namespace rowstest {

namespace {

// Checked downcast of a dequeued cell. dynamic_cast on a reference throws std::bad_cast when the
// table hands back another class, so a Row whose identifier is registered for a different class
// fails at once instead of filling the wrong cell.
template <class Cell>
Cell& as(ui::TableViewCell& cell) {
    return dynamic_cast<Cell&>(cell);
}

}  // namespace

// The height is measured from the content when the Row is built, not when the cell is shown, so
// changing m->content later updates the cell text but not the row height. The lambda captures the
// shared pointer by value, which keeps the message alive as long as the Row.
Row textRow(const std::shared_ptr<ZVMessage>& m) {
    return {ZVMessageTextTableViewCell::kReuseIdentifier,
            ZVMessageTextTableViewCell::getCellHeight(m->content), [m](ui::TableViewCell& c) {
                as<ZVMessageTextTableViewCell>(c).setMessage(m, m->content);
            }};
}

// Picture, voice and video rows take a fixed height from their cell class. The picture cell is
// also given the message's resourceUrl as the image to load.
Row pictureRow(const std::shared_ptr<ZVMessage>& m) {
    return {ZVMessagePictureTableViewCell::kReuseIdentifier,
            ZVMessagePictureTableViewCell::getCellHeight(), [m](ui::TableViewCell& c) {
                as<ZVMessagePictureTableViewCell>(c).setMessage(m, m->resourceUrl);
            }};
}

Row voiceRow(const std::shared_ptr<ZVMessage>& m) {
    return {ZVMessageVoiceTableViewCell::kReuseIdentifier,
            ZVMessageVoiceTableViewCell::getCellHeight(),
            [m](ui::TableViewCell& c) { as<ZVMessageVoiceTableViewCell>(c).setMessage(m); }};
}

Row videoRow(const std::shared_ptr<ZVMessage>& m) {
    return {ZVMessageVideoTableViewCell::kReuseIdentifier,
            ZVMessageVideoTableViewCell::getCellHeight(),
            [m](ui::TableViewCell& c) { as<ZVMessageVideoTableViewCell>(c).setMessage(m); }};
}

Row ticketRow(const std::shared_ptr<ZVTicketMessage>& m) {
    return {ZVMessageTicketTableViewCell::kReuseIdentifier,
            ZVMessageTicketTableViewCell::getCellHeight(),
            [m](ui::TableViewCell& c) { as<ZVMessageTicketTableViewCell>(c).setMessage(m); }};
}

Row storyRow(const std::shared_ptr<ZVEventStoryMessage>& m) {
    return {ZVMessageEventStoryTableViewCell::kReuseIdentifier,
            ZVMessageEventStoryTableViewCell::getCellHeight(),
            [m](ui::TableViewCell& c) { as<ZVMessageEventStoryTableViewCell>(c).setMessage(m); }};
}

Row cardRow(const std::shared_ptr<ZVPersonalCardMessage>& m) {
    return {ZVMessagePersonalCardTableViewCell::kReuseIdentifier,
            ZVMessagePersonalCardTableViewCell::getCellHeight(),
            [m](ui::TableViewCell& c) { as<ZVMessagePersonalCardTableViewCell>(c).setMessage(m); }};
}

// Reply rows dequeue with the separate reply identifier and size the cell for the Reply cell type.
// The cell gets the reply model by reference, which stays valid because the captured shared
// pointer owns it.
Row textReplyRow(const std::shared_ptr<ZVReplyModel>& r) {
    return {ZVMessageTextTableViewCell::kReplyReuseIdentifier,
            ZVMessageTextTableViewCell::getCellHeight(r->content, ZVMessageReplyableCell::Reply),
            [r](ui::TableViewCell& c) {
                as<ZVMessageTextTableViewCell>(c).updateCellWithReplyModel(*r);
            }};
}

Row pictureReplyRow(const std::shared_ptr<ZVReplyModel>& r) {
    return {ZVMessagePictureTableViewCell::kReplyReuseIdentifier,
            ZVMessagePictureTableViewCell::getCellHeightForMessageCellType(
                ZVMessageReplyableCell::Reply),
            [r](ui::TableViewCell& c) {
                as<ZVMessagePictureTableViewCell>(c).updateCellWithReplyModel(*r);
            }};
}

Row timeRow(const std::shared_ptr<ZVSystemMessageTime>& t) {
    return {ZVSystemMessageTimeTableViewCell::kReuseIdentifier,
            ZVSystemMessageTimeTableViewCell::getCellHeight(),
            [t](ui::TableViewCell& c) { as<ZVSystemMessageTimeTableViewCell>(c).setMessage(t); }};
}

Row respondRow(const std::shared_ptr<ZVSystemMessageRespond>& r) {
    return {ZVSystemMessageRespondTableViewCell::kReuseIdentifier,
            ZVSystemMessageRespondTableViewCell::getCellHeight(), [r](ui::TableViewCell& c) {
                as<ZVSystemMessageRespondTableViewCell>(c).setMessage(r);
            }};
}

// One object serves the rows both as data source and as delegate.
class RowsScreen::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    explicit Source(std::vector<Row> rows) : rows_(std::move(rows)) {}
    // The section argument is ignored, and the count is simply the number of rows given to the
    // screen.
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(rows_.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& path) override {
        // at() throws std::out_of_range for an index past the end. The identifier must be one
        // registered in viewDidLoad. configure runs on every dequeue, so a reused cell is refilled
        // for its new row.
        const Row& row = rows_.at(path.row);
        auto cell = table.dequeueReusableCellWithIdentifier(row.identifier, path);
        row.configure(*cell);
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                           const ui::IndexPath& path) override {
        // Returns the height fixed when the Row was built.
        return rows_.at(path.row).height;
    }

  private:
    std::vector<Row> rows_;
};

// The rows are moved into the Source, which later becomes the table's data source and delegate.
// They can't be replaced after construction.
RowsScreen::RowsScreen(std::vector<Row> rows)
    : source_(std::make_shared<Source>(std::move(rows))) {}

RowsScreen::~RowsScreen() = default;

void RowsScreen::viewDidLoad() {
    // View and table get the same grey, so the 20-point strip above the table matches it.
    view()->setBackgroundColor(gfx::Color::fromRGB(0xf2f2f2));
    // Below the status bar.
    const gfx::Rect bounds = view()->bounds();
    // The table starts 20 points down and is 20 points shorter. In a 375 × 667 window it is 375 ×
    // 647 at y 20.
    table = std::make_shared<ui::TableView>(
        gfx::Rect{0, 20, bounds.size.width, bounds.size.height - 20});
    table->setBackgroundColor(gfx::Color::fromRGB(0xf2f2f2));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAllowsSelection(false);
    // Text and picture cells are each registered twice, under the plain and the reply identifier,
    // because the reply factories dequeue with kReplyReuseIdentifier.
    table->registerClass<ZVMessageTextTableViewCell>(ZVMessageTextTableViewCell::kReuseIdentifier);
    table->registerClass<ZVMessageTextTableViewCell>(
        ZVMessageTextTableViewCell::kReplyReuseIdentifier);
    table->registerClass<ZVMessagePictureTableViewCell>(
        ZVMessagePictureTableViewCell::kReuseIdentifier);
    table->registerClass<ZVMessagePictureTableViewCell>(
        ZVMessagePictureTableViewCell::kReplyReuseIdentifier);
    table->registerClass<ZVMessageVoiceTableViewCell>(
        ZVMessageVoiceTableViewCell::kReuseIdentifier);
    table->registerClass<ZVMessageVideoTableViewCell>(
        ZVMessageVideoTableViewCell::kReuseIdentifier);
    table->registerClass<ZVMessageTicketTableViewCell>(
        ZVMessageTicketTableViewCell::kReuseIdentifier);
    table->registerClass<ZVMessageEventStoryTableViewCell>(
        ZVMessageEventStoryTableViewCell::kReuseIdentifier);
    table->registerClass<ZVMessagePersonalCardTableViewCell>(
        ZVMessagePersonalCardTableViewCell::kReuseIdentifier);
    table->registerClass<ZVSystemMessageTimeTableViewCell>(
        ZVSystemMessageTimeTableViewCell::kReuseIdentifier);
    table->registerClass<ZVSystemMessageRespondTableViewCell>(
        ZVSystemMessageRespondTableViewCell::kReuseIdentifier);
    // Data source and delegate are set after every registration and before the table joins the
    // view.
    table->setDataSource(source_);
    table->setDelegate(source_);
    view()->addSubview(table);
}

std::shared_ptr<ui::TableViewCell> RowsScreen::cell(long row) const {
    // Lays out first so the lookup sees cells for the current bounds and rows. The index path is
    // section 0 at the given row.
    table->layoutIfNeeded();
    return table->cellForRowAtIndexPath({0, row});
}

// Each recorder method appends one line to log, so a test can compare the whole sequence of calls.
// For example, uid 7 gives "avatar 7" and an empty uid gives "avatar none".
void ConversationRecorder::OnMessageAvatarClick(std::optional<long long> uid) {
    log.push_back("avatar " + (uid ? std::to_string(*uid) : std::string("none")));
}

void ConversationRecorder::OnMessageRespond(const std::shared_ptr<ZVSystemMessageRespond>& r) {
    log.push_back("respond");
    lastRespond = r;
}

void ConversationRecorder::OnMessageOpenStory(std::optional<long long> eventId) {
    log.push_back("story " + (eventId ? std::to_string(*eventId) : std::string("none")));
}

// Only the event id goes into the log. The message, path and view are kept in the last* fields,
// and the thumbnail is not kept.
void ConversationRecorder::OnMessageOpenPicture(const std::shared_ptr<ZVMessage>& message,
                                                const std::optional<std::string>& path,
                                                gfx::ImagePtr,
                                                const std::shared_ptr<ui::View>& view,
                                                std::optional<long long> eventId) {
    log.push_back("picture " + (eventId ? std::to_string(*eventId) : std::string("none")));
    lastMessage = message;
    lastPicturePath = path;
    lastView = view;
}

// A message without an id logs "ticket ?". onObtain runs only when a test has set it, and after
// the log line.
void ConversationRecorder::OnMessageObtainTicket(const std::shared_ptr<ZVTicketMessage>& m) {
    log.push_back("ticket " + m->messageId.value_or("?"));
    if (onObtain) onObtain(m);
}

// user must not be null, since its uid is read before it is stored.
void ConversationRecorder::OnMessageReply(const std::shared_ptr<UserInfo>& user) {
    log.push_back("reply " + (user->uid ? std::to_string(*user->uid) : std::string("none")));
    lastUser = user;
}

// Voice, card and video calls all write lastMessage, so it holds whichever of them came last.
void ConversationRecorder::OnMessageOpenVoice(const std::shared_ptr<ZVMessage>& m) {
    log.push_back("voice " + m->messageId.value_or("?"));
    lastMessage = m;
}

void ConversationRecorder::OnMessagePersonalCard(const std::shared_ptr<ZVPersonalCardMessage>& m) {
    log.push_back("card " + m->messageId.value_or("?"));
    lastMessage = m;
}

void ConversationRecorder::OnMessageOpenVideo(const std::shared_ptr<ZVMessage>& m) {
    log.push_back("video " + m->messageId.value_or("?"));
    lastMessage = m;
}

// Empties the in-memory image cache so images painted for an earlier test aren't shown from
// memory.
MessageRowsTest::MessageRowsTest() {
    kits::ImageCache::sharedImageCache().clearMemory();
    const std::string base = server.url();
    // The uid is the path after "/user/". For example, "/user/7" answers uid 7 with avatar base +
    // "/avatar/7.png". A non-numeric suffix makes std::stoll throw.
    server.handle("GET", "/user/", [base](const zvtest::FixtureRequest& request) {
        const std::string uid = request.path.substr(std::string("/user/").size());
        return zvtest::FixtureReply::json(
            msgtest::okReply({{"user",
                               {{"uid", std::stoll(uid)},
                                {"nickName", "用户" + uid},
                                {"avatarUrl", base + "/avatar/" + uid + ".png"}}}}));
    });
    // Every image is a 40 × 40 PNG of colourOf(path), so a test can predict the colour of any
    // image it requests.
    auto paint = [](const zvtest::FixtureRequest& request) {
        auto png = gfx::Image::withColor(colourOf(request.path), {40, 40})->pngData();
        return zvtest::FixtureReply::text(std::string(png->begin(), png->end()), "image/png");
    };
    server.handle("GET", "/avatar/", paint);
    server.handle("GET", "/img/", paint);
    // taps receives the delegate calls until the destructor unregisters it.
    zvbus::registerObserver<ZVConversationMessageDelegate>(taps);
}

MessageRowsTest::~MessageRowsTest() {
    // Unregisters before dropping the window, then restores the 375 × 667 screen size that a test
    // may have changed, and settles pending work.
    zvbus::unregisterObserver<ZVConversationMessageDelegate>(taps.get());
    window_.reset();
    ui::Screen::main().setSize({375, 667});
    settle();
}

RowsScreen& MessageRowsTest::show(std::vector<Row> rows, double width, double height) {
    // Drops the previous window first, so only one test window exists at a time.
    window_.reset();
    auto screen = std::make_shared<RowsScreen>(std::move(rows));
    window_ = std::make_unique<ui::testing::TestWindow>(screen, gfx::Size{width, height});
    // Runs until idle so viewDidLoad and the first layout have happened before the test reads
    // cells.
    window_->runUntilIdle();
    return *screen;
}

std::string MessageRowsTest::avatarUrl(long long uid) const {
    return server.url("/avatar/" + std::to_string(uid) + ".png");
}

void MessageRowsTest::stallImage(const std::string& path) {
    // Uses the same colour the painter would choose, on an 8 × 8 image. The reply is marked stall,
    // so the request stays unanswered until the server releases it.
    auto png = gfx::Image::withColor(colourOf(path), {8, 8})->pngData();
    auto reply = zvtest::FixtureReply::text(std::string(png->begin(), png->end()), "image/png");
    reply.stall = true;
    server.on("GET", path, reply);
}

gfx::Color MessageRowsTest::colourOf(const std::string& path) {
    // Keeps the low 24 bits of the path's std::hash as an RGB value. The hash only has to agree
    // between the server and the tests within one run.
    const std::size_t h = std::hash<std::string>{}(path);
    return gfx::Color::fromRGB(static_cast<unsigned>(h & 0xffffff));
}

bool MessageRowsTest::waitForColour(const std::function<gfx::ImagePtr()>& image,
                                    const gfx::Color& colour) {
    const auto matches = [&] {
        auto shown = image();
        // A missing or zero-width image counts as no match, so the wait goes on.
        if (!shown || shown->pixelWidth() == 0) return false;
        // Samples only the centre pixel and accepts a difference under 0.02 on each of r, g and b.
        const gfx::Color c = shown->colorAt(shown->pixelWidth() / 2, shown->pixelHeight() / 2);
        return std::abs(c.r - colour.r) < 0.02 && std::abs(c.g - colour.g) < 0.02 &&
               std::abs(c.b - colour.b) < 0.02;
    };
    return waitFor(matches);
}

void MessageRowsTest::fillReceived(ZVMessage& m, long long sender) {
    // The local id reads the counter after the increment. The first call gives "m1" and "l2", the
    // second "m2" and "l3".
    m.messageId = "m" + std::to_string(nextId_++);
    m.localMessageId = "l" + std::to_string(nextId_);
    m.senderUid = sender;
    m.isSendFromMe = false;
    m.createTime = foundation::nowMilliseconds();
}

void MessageRowsTest::fillOwn(ZVMessage& m) {
    // Reuses the received fill with kMyUid as sender, then sets isSendFromMe.
    fillReceived(m, msgtest::kMyUid);
    m.isSendFromMe = true;
}

std::shared_ptr<ZVReceiveGiftMessage> MessageRowsTest::gift(const std::string& text) {
    // Built from a ZVMessageModel with the fixed id "gift" and sender 5, so every gift made here
    // shares one id.
    ZVMessageModel model;
    model.msgType = ZVMessageTypeReceiveGift;
    model.messageId = "gift";
    model.senderUid = 5;
    model.content = text;
    return std::make_shared<ZVReceiveGiftMessage>(model);
}

// own switches id, sender and isSendFromMe together, while the card fields stay fixed.
std::shared_ptr<ZVPersonalCardMessage> MessageRowsTest::card(bool own) {
    ZVMessageModel model;
    model.msgType = ZVMessageTypePersonalCard;
    model.messageId = own ? "card-own" : "card";
    model.senderUid = own ? msgtest::kMyUid : 5;
    auto m = std::make_shared<ZVPersonalCardMessage>(model);
    m->isSendFromMe = own;
    m->cardUid = 9;
    m->cardNickName = "推荐的人";
    m->cardRecommendReason = "声音很好听";
    m->cardDNo = 100234;
    return m;
}

}  // namespace rowstest
