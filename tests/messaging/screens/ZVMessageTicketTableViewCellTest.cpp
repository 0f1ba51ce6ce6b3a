// The hello-ticket row: asking for the ticket and turning grey once it is
// obtained.
#include <gtest/gtest.h>

#include "messaging/screens/ZVMessageTicketTableViewCell.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace rowstest {
namespace {

using ZVMessageTicketTableViewCellTest = MessageRowsTest;

gfx::Color buttonColour(const ZVMessageTicketTableViewCell& cell) {
    // Reads the foreground colour of the first run of the button's normal attributed title. It
    // gives clear when there is no title or the run has no colour.
    auto title = cell.btnReceive()->attributedTitleForState(ui::ControlState::Normal);
    return title ? title->runs().front().attributes.foregroundColor.value_or(gfx::Color::clear())
                 : gfx::Color::clear();
}

TEST_F(ZVMessageTicketTableViewCellTest, GrabAsksOnceAndTheAnswerTurnsTheButtonGrey) {
    auto m = received<ZVTicketMessage>();
    m->relatiedId = 300;
    // The screen's answer: the ticket is obtained.
    taps->onObtain = [](const std::shared_ptr<ZVTicketMessage>& t) { t->setHasObtained(); };
    auto& screen = show({ticketRow(m)});
    auto cell = screen.cellAs<ZVMessageTicketTableViewCell>(0);
    ASSERT_TRUE(cell);
    // The row is 69 high, and the button starts 5 points past the end of the label.
    EXPECT_DOUBLE_EQ(ZVMessageTicketTableViewCell::getCellHeight(), 69);
    EXPECT_EQ(cell->labelContent()->text(), "我正在发聊天券，");
    EXPECT_EQ(buttonColour(*cell), colorWithHexColorString("4a90e2", 1));
    const gfx::Rect label = cell->labelContent()->frame();
    EXPECT_DOUBLE_EQ(cell->btnReceive()->frame().origin.x, label.origin.x + label.size.width + 5);

    EXPECT_TRUE(window().tap(cell->btnReceive()));
    // The tap asks once, keyed by the message's server id.
    EXPECT_EQ(taps->log, std::vector<std::string>{"ticket " + *m->messageId});
    EXPECT_TRUE(m->getHasObtained());
    EXPECT_EQ(buttonColour(*cell), colorWithHexColorString("acacac", 1));
    // The grey button asks for nothing.
    EXPECT_TRUE(window().tap(cell->btnReceive()));
    EXPECT_EQ(taps->log.size(), 1u);
}

TEST_F(ZVMessageTicketTableViewCellTest, ObtainedCallbackForAnotherMessageChangesNothing) {
    auto m = received<ZVTicketMessage>();
    auto& screen = show({ticketRow(m)});
    auto cell = screen.cellAs<ZVMessageTicketTableViewCell>(0);
    auto other = received<ZVTicketMessage>();
    other->hasRespond = true;
    // The callback compares messages, so another message, even one with hasRespond set, leaves the
    // button blue.
    cell->onTicketMessageObtained(other);
    EXPECT_EQ(buttonColour(*cell), colorWithHexColorString("4a90e2", 1));
    // The row is its message's delegate, held weakly.
    EXPECT_EQ(m->delegate.lock().get(), static_cast<ZVTicketMessageDelegate*>(cell.get()));
}

}  // namespace
}  // namespace rowstest
