/*
 * Drives a paged list of ints through scripted requests, answers and resets, then checks which
 * answers it applies and which rows remain. The table test keeps each Request that refresh or more
 * returns under a step name, so a later answer step can apply a page to exactly that request in
 * any order. It checks each answer's Update kind and, after the last step, the list's items. The
 * other tests trace the first row and count that an Update reports for each edge. They also check
 * that rows edited through items() are matched against later pages by id, and that loading() holds
 * until every request is applied or failed.
 */
#include "ui/ZVPagedList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Items are numbers; a negative number stands for an item with no id yet.
using List = ZVPagedList<int>;
using Kind = List::Update::Kind;

List makeList() {
    // The id function returns nullopt for negatives, so they have no id; every other number is its
    // own id, so repeats are found by value.
    return List([](const int& n) -> std::optional<long long> {
        if (n < 0) return std::nullopt;
        return n;
    });
}

// One step of an order: a request goes out, an answer comes back, or the
// list is reset.
struct Step {
    // Op decides which fields matter: name for all but Reset, cursor only for More and MoreAbove,
    // page and expected only for Answer.
    enum Op { Refresh, More, MoreAbove, Answer, Reset } op;
    std::string name;                   // the request the step asks or answers
    std::optional<std::string> cursor;  // More / MoreAbove
    std::vector<int> page;              // Answer
    // Only Answer steps read this, so the Dropped default never reaches a check for other steps.
    Kind expected = Kind::Dropped;      // Answer
};

// The builders fill the aggregate in member order; braces left empty give a null cursor, an empty
// page and Dropped.
Step refresh(std::string name) {
    return {Step::Refresh, std::move(name), {}, {}, {}};
}
Step more(std::string name, std::optional<std::string> cursor) {
    return {Step::More, std::move(name), std::move(cursor), {}, {}};
}
Step moreAbove(std::string name, std::string cursor) {
    return {Step::MoreAbove, std::move(name), std::move(cursor), {}, {}};
}
Step answer(std::string name, std::vector<int> page, Kind expected) {
    return {Step::Answer, std::move(name), {}, std::move(page), expected};
}
Step reset() {
    return {Step::Reset, {}, {}, {}, {}};
}

// Gives each Kind a text name so a failing EXPECT_STREQ prints words instead of enum numbers; "?"
// covers any value outside the three cases.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Dropped:
            return "dropped";
        case Kind::Replaced:
            return "replaced";
        case Kind::Inserted:
            return "inserted";
    }
    return "?";
}

TEST(ZVPagedListTest, AnswersInEveryOrderLeaveTheCurrentVersionOnceInOrder) {
    const auto R = Kind::Replaced;
    const auto I = Kind::Inserted;
    const auto D = Kind::Dropped;
    const struct {
        const char* order;
        std::vector<Step> steps;
        // The rows expected after the final step. For example, in "pull-up slow…", open replaces
        // with {1,2} and up is asked. Then down replaces with {0,1}, so up's later {3,4} is
        // dropped and {0,1} stays.
        std::vector<int> shown;
    } cases[] = {
        {"opening page (a more with no cursor) slow, pull-down answered first",
         {more("open", std::nullopt), refresh("down"), answer("down", {1, 2, 3}, R),
          answer("open", {1, 2, 3}, D)},
         {1, 2, 3}},
        {"opening page slow, answered before the pull-down's answer",
         {more("open", std::nullopt), refresh("down"), answer("open", {1, 2, 3}, R),
          answer("down", {0, 1, 2}, R)},
         {0, 1, 2}},
        {"opening page slow, a pull-up with no cursor asks the first page too",
         {refresh("open"), more("up", std::nullopt), answer("open", {1, 2}, R),
          answer("up", {1, 2}, D)},
         {1, 2}},
        {"the pull-up's first page lands before the opening one",
         {refresh("open"), more("up", std::nullopt), answer("up", {1, 2}, R),
          answer("open", {1, 2}, D)},
         {1, 2}},
        {"pull-up slow, a pull-down with a new item answered first",
         {refresh("open"), answer("open", {1, 2}, R), more("up", "2"), refresh("down"),
          answer("down", {0, 1}, R), answer("up", {3, 4}, D)},
         {0, 1}},
        {"pull-up answered before the pull-down",
         {refresh("open"), answer("open", {1, 2}, R), more("up", "2"), refresh("down"),
          answer("up", {3, 4}, I), answer("down", {0, 1}, R)},
         {0, 1}},
        {"pull-up below slow, the newest page reloaded meanwhile",
         {refresh("around"), answer("around", {3, 4}, R), more("newer", "4"), refresh("reload"),
          answer("reload", {5, 6, 7, 8}, R), answer("newer", {7, 8}, D)},
         {5, 6, 7, 8}},
        {"older page above slow, the newest page reloaded meanwhile",
         {refresh("around"), answer("around", {3, 4}, R), moreAbove("older", "3"),
          refresh("reload"), answer("reload", {7, 8}, R), answer("older", {1, 2}, D)},
         {7, 8}},
        {"a reload asked while another is out: the older answer lands last",
         {refresh("a"), refresh("b"), answer("b", {2, 3}, R), answer("a", {1, 2}, D)},
         {2, 3}},
        {"the same page asked twice, both answered",
         {refresh("open"), answer("open", {1, 2}, R), more("up", "2"), more("again", "2"),
          answer("up", {3, 4}, I), answer("again", {3, 4}, D)},
         {1, 2, 3, 4}},
        {"one answer delivered twice",
         {refresh("open"), answer("open", {1, 2}, R), moreAbove("up", "1"),
          answer("up", {-1, 0}, I), answer("up", {-1, 0}, D)},
         {-1, 0, 1, 2}},
        {"pages both ways, each once",
         {refresh("open"), answer("open", {3, 4}, R), moreAbove("older", "3"), more("newer", "4"),
          answer("newer", {5, 6}, I), answer("older", {1, 2}, I)},
         {1, 2, 3, 4, 5, 6}},
        {"a page overlapping the rows shown and repeating an item adds the rest",
         {refresh("open"), answer("open", {1, 2}, R), more("up", "2"),
          answer("up", {2, 3, 3, 4}, I)},
         {1, 2, 3, 4}},
        {"a first page listing an item twice shows it once",
         {refresh("open"), answer("open", {1, 1, 2}, R)},
         {1, 2}},
        {"items without an id are never taken for repeats",
         {refresh("open"), answer("open", {-1, -1, 1}, R)},
         {-1, -1, 1}},
        {"a first page asked again after an empty one is applied",
         {refresh("open"), answer("open", {}, R), more("again", std::nullopt),
          answer("again", {1}, R)},
         {1}},
        {"after a reset, nothing asked before lands",
         {refresh("open"), more("up", std::nullopt), reset(), answer("open", {1}, D),
          answer("up", {1}, D), refresh("next"), answer("next", {9}, R)},
         {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        List list = makeList();
        // A Refresh or More step whose name is already in the map overwrites that entry. asked.at
        // throws for an answer naming a request never made.
        std::map<std::string, List::Request> asked;
        for (const Step& step : c.steps) {
            switch (step.op) {
                case Step::Refresh:
                    asked[step.name] = list.refresh();
                    break;
                case Step::More:
                    asked[step.name] = list.more(step.cursor);
                    break;
                case Step::MoreAbove:
                    // Edge::Top asks for the page above the first row; more without an edge adds
                    // below, as the next test's first index of 2 shows.
                    asked[step.name] = list.more(step.cursor, List::Edge::Top);
                    break;
                case Step::Reset:
                    // reset issues no Request; in the last case both answers asked before it come
                    // back Dropped, and only the later refresh applies.
                    list.reset();
                    break;
                case Step::Answer: {
                    SCOPED_TRACE(step.name);
                    // Only the Update's kind is checked per answer; the rows are compared once,
                    // after the final step.
                    const auto update = list.apply(asked.at(step.name), step.page);
                    EXPECT_STREQ(kindName(update.kind), kindName(step.expected));
                    break;
                }
            }
        }
        EXPECT_EQ(list.items(), c.shown);
    }
}

// What a screen hands its table: where the new rows are and how many.
TEST(ZVPagedListTest, TheUpdateNamesTheRowsAddedAtEachEdge) {
    List list = makeList();
    // Worked numbers: {3,4} replaces the empty list, count 2. More from "4" with {4,5,6} skips the
    // shown 4 and inserts 5 and 6 at index 2. Top from "3" with {1,2,3} inserts 1 and 2 at index
    // 0.
    auto first = list.apply(list.refresh(), {3, 4});
    EXPECT_EQ(first.kind, Kind::Replaced);
    EXPECT_EQ(first.count, 2u);

    auto below = list.apply(list.more("4"), {4, 5, 6});
    EXPECT_EQ(below.kind, Kind::Inserted);
    EXPECT_EQ(below.first, 2u);
    EXPECT_EQ(below.count, 2u);

    auto above = list.apply(list.more("3", List::Edge::Top), {1, 2, 3});
    EXPECT_EQ(above.kind, Kind::Inserted);
    EXPECT_EQ(above.first, 0u);
    EXPECT_EQ(above.count, 2u);

    // A page holding only the shown 6 still counts as applied, with a count of 0 and the rows left
    // as they were.
    auto nothingNew = list.apply(list.more("6"), {6});
    EXPECT_TRUE(nothingNew.applied());
    EXPECT_EQ(nothingNew.count, 0u);
    EXPECT_EQ(list.items(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Rows the screen adds itself and later pages do not repeat each other.
TEST(ZVPagedListTest, RowsOfTheScreenAndLaterPagesMeetOnce) {
    List list = makeList();
    list.apply(list.refresh(), {1, 2});
    // items() gives the rows for direct editing: after the push and erase they read {2,7}, so the
    // page {7,8} adds only 8.
    list.items().push_back(7);
    list.items().erase(list.items().begin());
    list.apply(list.more("7"), {7, 8});
    EXPECT_EQ(list.items(), (std::vector<int>{2, 7, 8}));

    // insert skips 2, which is already shown, and places 0 and -1 at the top; -1 has no id, so it
    // is never a repeat.
    const auto added = list.insert({0, 2, -1}, List::Edge::Top);
    EXPECT_EQ(added.first, 0u);
    EXPECT_EQ(added.count, 2u);
    EXPECT_EQ(list.items(), (std::vector<int>{0, -1, 2, 7, 8}));
}

TEST(ZVPagedListTest, LoadingLastsUntilEveryRequestIsAnsweredOrFailed) {
    List list = makeList();
    EXPECT_FALSE(list.loading());
    const auto open = list.refresh();
    // Two refreshes are out at once; applying the later one does not end loading while the first
    // is unanswered.
    const auto down = list.refresh();
    EXPECT_TRUE(list.loading());
    list.apply(down, {1});
    EXPECT_TRUE(list.loading());  // the opening page is still out
    list.apply(open, {1});        // and dropped when it lands
    EXPECT_FALSE(list.loading());
    const auto up = list.more("1");
    EXPECT_TRUE(list.loading());
    // fail ends a request just as apply does; with nothing else out, loading turns false.
    list.fail(up);
    EXPECT_FALSE(list.loading());
}

}  // namespace
