/*
 * Exercises a tag editor that shows the system tags in tabbed categories with an add chip at the
 * end of each, plus a row of the user's selected tags. The editor loads "/api/getAllSysTags" and
 * "/user/42/tags" and draws the chips from both. Tapping a chip toggles it between the selection
 * and its tab. Typed tags are validated, and each one is either matched to an existing tag or
 * added to the current tab. The save bar item posts the selection grouped by category and
 * broadcasts "updateUserTagSuccess" only on success. chips() turns each view's buttons into short
 * strings, so a whole row can be compared at once.
 */
#include "settings/ZVEditUserTagViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "tests/settings/SignInTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using accounttest::okReply;
using zvtest::FixtureReply;
using json = nlohmann::json;

// Builds a tag as the server sends it; isSelected is present only when the tag is selected.
json tag(const std::string& text, bool selected = false, const std::string& color = "ff8800") {
    json t = {{"tag", text}, {"color", color}};
    if (selected) t["isSelected"] = 1;
    return t;
}

// What a chip looks like: "text" plus "*" when yellow, "o" when outlined.
std::vector<std::string> chips(const std::shared_ptr<ui::TagListView>& view) {
    std::vector<std::string> out;
    if (!view) return out;
    for (const auto& b : view->tagButtons()) {
        std::string look = b->currentTitle().value_or("");
        // A yellow background marks a chip whose tag is selected, and a border marks one that is
        // not; the add chip is outlined too.
        if (b->backgroundColor() == colorWithHexColorString("fff000", 1)) look += "*";
        if (b->layer()->borderWidth() > 0) look += "o";
        out.push_back(look);
    }
    return out;
}
using Chips = std::vector<std::string>;

class ZVEditUserTagViewControllerTest : public signintest::SignInScreenTest {
  protected:
    std::shared_ptr<ZVEditUserTagViewController> editor;

    ZVEditUserTagViewControllerTest() {
        signIn(accountData(42, "tok", "lc42"));
        server.clearRequests();
    }
    void open(const json& system, const json& mine) {
        server.on("GET", "/api/getAllSysTags", FixtureReply::json(okReply(system)));
        server.on("GET", "/user/42/tags", FixtureReply::json(okReply(mine)));
        openWithReplies();
        // Loading puts up an overlay, so the editor counts as ready once the overlay has faded,
        // plus a second for layout.
        ASSERT_TRUE(waitFor([&] { return !overlayShown(editor->view()); }));
        window.advance(1);
    }
    void openWithReplies() {
        editor = std::make_shared<ZVEditUserTagViewController>();
        push(editor);
    }
    void tapChip(const std::shared_ptr<ui::TagListView>& view, std::size_t index) {
        ASSERT_LT(index, view->tagButtons().size());
        ASSERT_TRUE(window.tap(view->tagButtons()[index]));
        window.runUntilIdle();
    }
    std::vector<std::string> selectedTexts() const {
        std::vector<std::string> out;
        for (const auto& t : editor->selectedTags()) out.push_back(t->tag.value_or(""));
        return out;
    }
    // Opens the input from the "  +  " of a tab and presses return on the text.
    void typeTag(const std::shared_ptr<ui::TagListView>& view, const std::string& text) {
        // The last button of a tab is always its add chip, so tapping it opens the input bar on
        // the window with its text view focused.
        tapChip(view, view->tagButtons().size() - 1);
        ASSERT_EQ(editor->tagInputView()->superview(), window.window());
        ASSERT_EQ(window.firstResponder(), editor->tagInputView()->textViewDesc());
        editor->tagInputView()->textViewDesc()->setText(text);
        window.pressReturn();
        window.runUntilIdle();
    }
};

TEST_F(ZVEditUserTagViewControllerTest, DrawsEachTabAndTapsToggleChipsAndTheSelectedRow) {
    // Categories are keyed "1", "2", "3". Category "1" has chips with an add chip, the empty "2"
    // shows only the add chip, and the missing "3" shows nothing at all.
    open({{"1", {tag("旅行"), tag("摄影", true), tag("吉他")}}, {"2", json::array()}},
         {tag("摄影", true, "ff8800"), tag("自己的", true, "aa00aa")});
    EXPECT_EQ(editor->title(), "编辑标签");
    EXPECT_EQ(chips(editor->tagViewInfo()), (Chips{"旅行o", "摄影*", "吉他o", "  +  o"}));
    EXPECT_EQ(chips(editor->tagViewLike()), (Chips{"  +  o"})) << "an empty category";
    EXPECT_EQ(chips(editor->tagViewSuper()), Chips{}) << "a missing category";
    EXPECT_EQ(chips(editor->tagViewSelected()), (Chips{"摄影", "自己的"}));
    // A selected chip keeps its own colour, so a user tag that no system list holds is drawn in
    // aa00aa.
    EXPECT_EQ(editor->tagViewSelected()->tagButtons()[1]->backgroundColor(),
              colorWithHexColorString("aa00aa", 1));
    EXPECT_TRUE(ui::testing::isVisible(*editor->tagViewInfo()));
    EXPECT_FALSE(ui::testing::isVisible(*editor->tagViewLike()));
    shoot("tag-editor.png");

    tapChip(editor->tagViewInfo(), 0);
    EXPECT_EQ(chips(editor->tagViewInfo())[0], "旅行*");
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"摄影", "自己的", "旅行"}));
    tapChip(editor->tagViewInfo(), 0);
    EXPECT_EQ(chips(editor->tagViewInfo())[0], "旅行o");
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"摄影", "自己的"}));
    // In the selected row: out of the selection, and its tab redrawn.
    tapChip(editor->tagViewSelected(), 0);
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"自己的"}));
    EXPECT_EQ(chips(editor->tagViewInfo())[1], "摄影o");
    // A tag no system list holds leaves the selection too.
    tapChip(editor->tagViewSelected(), 0);
    EXPECT_TRUE(selectedTexts().empty());
    EXPECT_GE(editor->tagViewSelected()->frame().height(), 40);

    ASSERT_TRUE(window.tapText("喜好"));
    EXPECT_FALSE(ui::testing::isVisible(*editor->tagViewInfo()));
    EXPECT_TRUE(ui::testing::isVisible(*editor->tagViewLike()));
}

TEST_F(ZVEditUserTagViewControllerTest, TypedTagsAreCheckedThenSelectedOrAdded) {
    open({{"1", {tag("旅行"), tag("吉他")}}, {"2", {tag("咖啡")}}, {"3", json::array()}},
         json::array());
    struct Case {
        std::string typed;
        const char* banner;  // refused with this text, the input staying
        Chips selected;
        Chips like;  // the chips of tab 2 afterwards
    };
    // Blank text and text with ',' or '+' are refused with a banner and the input stays open. " 吉他
    // " is trimmed and matches the tab-1 tag, so it is selected and tab 2 is unchanged. A new text
    // is added to the current tab, selected, just before its add chip.
    const Case cases[] = {
        {"  ", "标签不能为空", {}, {"咖啡o", "  +  o"}},
        {"a,b", "标签不能包含,+|", {}, {"咖啡o", "  +  o"}},
        {"a+b", "标签不能包含,+|", {}, {"咖啡o", "  +  o"}},
        {" 吉他 ", nullptr, {"吉他"}, {"咖啡o", "  +  o"}},
        {"滑板", nullptr, {"吉他", "滑板"}, {"咖啡o", "滑板*", "  +  o"}},
    };
    ASSERT_TRUE(window.tapText("喜好"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::Toast::reset();
        typeTag(editor->tagViewLike(), c.typed);
        if (c.banner) {
            EXPECT_TRUE(shows(c.banner));
            EXPECT_EQ(editor->tagInputView()->superview(), window.window());
            if (c.typed == "a+b") {
                window.advance(0.5);  // the bar rides up with the keyboard
                shoot("tag-input.png");
            }
            // A tap above the input bar closes it without adding anything, so the next case opens
            // it fresh.
            ASSERT_TRUE(window.tapAt({187, 100}));  // outside the bar: closes
            EXPECT_FALSE(editor->tagInputView()->superview());
        } else {
            EXPECT_FALSE(editor->tagInputView()->superview());
            EXPECT_EQ(editor->tagInputView()->textViewDesc()->text(), "");
        }
        EXPECT_EQ(chips(editor->tagViewSelected()), c.selected);
        EXPECT_EQ(chips(editor->tagViewLike()), c.like);
    }
    EXPECT_EQ(chips(editor->tagViewInfo())[1], "吉他*") << "the tag of the other tab";
    // A tag created by typing gets 57d0f3 as its colour, and tagDict records as its type the tab
    // it was typed in.
    EXPECT_EQ(editor->tagViewSelected()->tagButtons()[1]->backgroundColor(),
              colorWithHexColorString("57d0f3", 1));
    EXPECT_EQ(editor->tagDict().at("滑板")->tagType, 2);
}

// A category longer than the room below the tab menu scrolls: a finger
// brings its "  +  " up from below the window, and a tap there adds a tag.
TEST_F(ZVEditUserTagViewControllerTest, ALongCategoryScrollsToItsAddTag) {
    json many = json::array();
    for (int i = 1; i <= 60; ++i) many.push_back(tag("标签" + std::to_string(i)));
    open({{"1", many}, {"2", {tag("咖啡")}}}, json::array());
    const auto plus = editor->tagViewInfo()->tagButtons().back();
    auto bottom = [&] { return plus->convertRectToView(plus->bounds(), nullptr).maxY(); };
    // 667 is the bottom edge of the window here, so the add chip starts off screen below it.
    ASSERT_GT(bottom(), 667);
    // Each drag scrolls up by 400 points; the 3 s wait lets the scrolling settle. At most five
    // drags are made before the add chip must be inside the window.
    for (int drags = 0; drags < 5 && bottom() > 667; ++drags) {
        ASSERT_TRUE(window.drag({187, 600}, {187, 200}));
        window.advance(3);
    }
    EXPECT_LE(bottom(), 667);
    typeTag(editor->tagViewInfo(), "滑板");
    EXPECT_EQ(selectedTexts(), (std::vector<std::string>{"滑板"}));
    // Sixty system chips, the newly typed one, and the add chip make 62.
    EXPECT_EQ(chips(editor->tagViewInfo()).size(), 62u);
    // A short category neither scrolls nor is moved by the long one.
    ASSERT_TRUE(window.tapText("喜好"));
    // Each category has its own scroll view, so dragging while tab 2 is shown leaves its offset at
    // 0.
    EXPECT_EQ(editor->categoryScrollView(2)->contentOffset().y, 0);
    ASSERT_TRUE(window.drag({187, 600}, {187, 200}));
    window.advance(3);
    EXPECT_EQ(editor->categoryScrollView(2)->contentOffset().y, 0);
}

TEST_F(ZVEditUserTagViewControllerTest, SaveSendsTheSelectionByCategoryAndTellsTheHomePage) {
    open({{"1", {tag("a"), tag("b")}}, {"2", json::array()}, {"3", {tag("c")}}}, json::array());
    // The first save fails: a banner shows and nothing is broadcast. The second save succeeds,
    // broadcasts once, and leaves the editor open.
    server.once("POST", "/account/savePersonalTag",
                FixtureReply::json(errorReply(5000, "服务器繁忙")));
    server.on("POST", "/account/savePersonalTag", FixtureReply::json(R"({"status": 0})"));
    int told = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        "updateUserTagSuccess", {}, [&](const foundation::Notification&) { ++told; });

    tapChip(editor->tagViewInfo(), 0);
    tapChip(editor->tagViewInfo(), 1);
    ASSERT_TRUE(window.tapText("超能力"));
    tapChip(editor->tagViewSuper(), 0);
    ASSERT_TRUE(tapBarItem(false));
    ASSERT_TRUE(waitForBanner("标签保存失败"));
    EXPECT_EQ(told, 0);
    settleScreen();
    ASSERT_TRUE(tapBarItem(false));
    ASSERT_TRUE(waitForBanner("标签保存成功"));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(top(), editor);
    const auto sent = server.requests("/account/savePersonalTag");
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) {
        // Each selected tag is followed by a comma, and the categories are joined by '|' in type
        // order; for example a and b from 1, none from 2 and c from 3 give "a,b,||c,". Both
        // requests carry the same form.
        EXPECT_EQ(r.form.at("tags"), "a,b,||c,");
        EXPECT_EQ(r.form.at("types"), "1|2|3");
        EXPECT_EQ(r.form.at("uid"), "42");
        EXPECT_EQ(r.form.at("token"), "tok");
    }
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

// The user's own tag that the server's list marks unselected: a tap in the
// selected row takes it out, a tap on its tab keeps it in once, and saving
// sends it once.
TEST_F(ZVEditUserTagViewControllerTest, AUserTagTheListMarksUnselectedIsSelectedOnce) {
    server.on("POST", "/account/savePersonalTag", FixtureReply::json(R"({"status": 0})"));
    struct Case {
        const char* name;
        bool inSelectedRow;
        std::vector<std::string> selection;
        const char* tags;
    };
    // 摄影 is selected in the user's list but not in the system list. Removing it from the selected
    // row leaves every segment empty, while a tap on its tab keeps it in the selection and sends
    // it once.
    const Case cases[] = {
        {"tapped in the selected row", true, {}, "||"},
        {"tapped on its tab", false, {"摄影"}, "摄影,||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        open({{"1", {tag("旅行"), tag("摄影")}}, {"2", json::array()}},
             json::array({tag("摄影", true)}));
        ASSERT_EQ(selectedTexts(), (std::vector<std::string>{"摄影"}));
        tapChip(c.inSelectedRow ? editor->tagViewSelected() : editor->tagViewInfo(),
                c.inSelectedRow ? 0 : 1);
        EXPECT_EQ(selectedTexts(), c.selection);
        EXPECT_EQ(chips(editor->tagViewSelected()).size(), c.selection.size());
        ASSERT_TRUE(tapBarItem(false));
        ASSERT_TRUE(waitForBanner("标签保存成功"));
        const auto sent = server.requests("/account/savePersonalTag");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].form.at("tags"), c.tags);
        settleScreen();
    }
}

TEST_F(ZVEditUserTagViewControllerTest, AfterAFailedLoadSaveSendsNothing) {
    struct Case {
        bool systemFails;
        const char* banner;
    };
    // A failure of either load shows its own banner, and a later save sends nothing. In the second
    // case the system tags load but the user's tags do not.
    for (const Case& c : {Case{true, "获取系统标签失败，请返回重试！"},
                          Case{false, "获取个人标签失败，请返回重试！"}}) {
        SCOPED_TRACE(c.banner);
        ui::Toast::reset();
        server.once("GET", "/api/getAllSysTags",
                    c.systemFails ? FixtureReply::json(errorReply(500, "x"))
                                  : FixtureReply::json(okReply({{"1", {tag("a", true)}}})));
        server.once("GET", "/user/42/tags", FixtureReply::json(errorReply(500, "x")));
        openWithReplies();
        ASSERT_TRUE(waitForBanner(c.banner));
        EXPECT_FALSE(overlayShown(editor->view()));
        settleScreen();  // the banner covers the bar
        ASSERT_TRUE(tapBarItem(false));
        settle();
        EXPECT_TRUE(server.requests("/account/savePersonalTag").empty());
        // Popping and releasing the editor lets the next case open a new one against fresh one-off
        // replies.
        nav->popToRootViewController(false);
        editor.reset();
        settleScreen();
    }
}

}  // namespace
