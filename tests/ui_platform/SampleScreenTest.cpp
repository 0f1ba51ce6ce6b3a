/*
 * Drives a small contact app through the test window: a list controller in a navigation stack
 * feeds names to a table, selecting a row pushes a detail controller, and that controller's button
 * shows an alert whose confirming button removes the name and pops back. The test taps by visible
 * text, advances time so transitions finish, and checks the stack, the alert and the table rows
 * after cancelling and after confirming.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::Rect;

namespace {

// A contact list under a navigation bar: a row opens its detail screen,
// whose delete button asks through an alert before the row goes away.
class ContactList : public ui::ViewController,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate {
  public:
    // The table's only data: row counts and cell text are read from it, so it must change together
    // with the table's rows.
    std::vector<std::string> names{"张伟", "李娜", "Anna", "王芳", "Bob"};
    std::shared_ptr<ui::TableView> table;

    ContactList() { setTitle("联系人"); }

    // The table fills the view and gets this controller as both data source and delegate through
    // shared_from_this, so the controller must already be owned by a shared_ptr when its view
    // loads.
    void viewDidLoad() override {
        table = std::make_shared<ui::TableView>(view()->bounds());
        table->setRowHeight(50);
        table->registerClass(
            [](const std::string& id) {
                return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, id);
            },
            "contact");
        auto self = std::static_pointer_cast<ContactList>(shared_from_this());
        table->setDataSource(self);
        table->setDelegate(self);
        view()->addSubview(table);
    }

    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(names.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& path) override {
        auto cell = tableView.dequeueReusableCellWithIdentifier("contact", path);
        // Rows map straight to names, all in one section.
        cell->textLabel()->setText(names[path.row]);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& path) override;

    // Removes only the first name that matches, erasing it before deleting the row so the count
    // the data source reports already matches the shorter table; an unknown name changes nothing.
    void remove(const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != name) continue;
            names.erase(names.begin() + static_cast<long>(i));
            table->deleteRowsAtIndexPaths({ui::IndexPath{0, static_cast<long>(i)}},
                                          ui::TableViewRowAnimation::Automatic);
            return;
        }
    }
};

class ContactDetail : public ui::ViewController, public ui::AlertViewDelegate {
  public:
    // The list is held weakly; if it is gone when deleting is confirmed, only the pop happens.
    ContactDetail(std::string name, std::weak_ptr<ContactList> list)
        : name_(std::move(name)), list_(std::move(list)) {
        setTitle(name_);
    }

    void viewDidLoad() override {
        auto remove = std::make_shared<ui::Button>(Rect{20, 120, 335, 44});
        remove->setTitle("删除联系人");
        remove->addTarget(std::static_pointer_cast<ContactDetail>(shared_from_this()),
                          &ContactDetail::askToRemove, ui::ControlEvents::TouchUpInside);
        view()->addSubview(remove);
    }

    // The cancel title takes index 0 and the one other button index 1; the test presses them by
    // these indexes.
    void askToRemove() {
        auto alert = std::make_shared<ui::AlertView>(
            "删除联系人", "确定删除" + name_ + "吗？",
            std::static_pointer_cast<ContactDetail>(shared_from_this()), "取消",
            std::vector<std::string>{"删除"});
        alert->show();
    }

    void alertViewClickedButtonAtIndex(ui::AlertView&, long index) override {
        // Only the confirming button at index 1 deletes; any other index leaves the list and stack
        // as they are.
        if (index != 1) return;
        if (auto list = list_.lock()) list->remove(name_);
        navigationController()->popViewController(true);
    }

  private:
    std::string name_;
    std::weak_ptr<ContactList> list_;
};

// Defined after ContactDetail because it needs that class complete to construct one; it pushes a
// detail for the name now at the tapped row, which after a removal is the name that moved up into
// that place.
void ContactList::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                   const ui::IndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    navigationController()->pushViewController(
        std::make_shared<ContactDetail>(names[path.row],
                                        std::static_pointer_cast<ContactList>(shared_from_this())),
        true);
}

class SampleScreenTest : public zvtest::PlatformTest {};

TEST_F(SampleScreenTest, RowOpensDetailWhoseAlertDeletesOnlyWhenConfirmed) {
    auto list = std::make_shared<ContactList>();
    ui::testing::TestWindow w(std::make_shared<ui::NavigationController>(list));

    ASSERT_TRUE(w.tapText("王芳"));
    // Advancing a second lets the animated push finish before the stack is checked.
    w.advance(1);
    ASSERT_EQ(w.navigationStack().size(), 2u);
    EXPECT_EQ(w.visibleViewController()->title(), "王芳");

    // Cancelling keeps everything as it was.
    ASSERT_TRUE(w.tapText("删除联系人"));
    ASSERT_TRUE(w.visibleAlert());
    EXPECT_EQ(w.visibleAlert()->message, "确定删除王芳吗？");
    ASSERT_TRUE(w.pressAlertButton(0));
    w.advance(1);
    EXPECT_EQ(w.navigationStack().size(), 2u);
    EXPECT_EQ(list->names.size(), 5u);

    ASSERT_TRUE(w.tapText("删除联系人"));
    ASSERT_TRUE(w.pressAlertButton(1));
    w.advance(1);
    EXPECT_EQ(w.navigationStack().size(), 1u);
    EXPECT_EQ(w.visibleViewController(), list);
    // Five names less one leave four rows, and the removed name's text is gone from the window.
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(w.viewWithText("王芳"), nullptr);
    EXPECT_NE(w.viewWithText("Bob"), nullptr);

    // The rows below moved up into the freed place and still open their own detail.
    ASSERT_TRUE(w.tapText("Bob"));
    w.advance(1);
    EXPECT_EQ(w.visibleViewController()->title(), "Bob");
}

}  // namespace
