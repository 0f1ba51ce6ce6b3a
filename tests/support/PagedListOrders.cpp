/*
 * Serves a paged list to a fixture route and replays five timings of slow and fast page answers
 * against a screen. PagedServerList keeps ids, page size, a one-shot stall flag and a request
 * counter behind one mutex, because handlers call answer() on server threads while the test thread
 * calls setIds() and stallNext(). runPagingOrder stalls chosen requests, drives the screen, waits
 * for request counts and shown ids, then releases the stalled replies and checks the settled
 * screen.
 */
#include "tests/support/PagedListOrders.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace zvtest {

PagedServerList::PagedServerList(std::vector<long long> ids, std::size_t pageSize)
    : ids_(std::move(ids)), pageSize_(pageSize) {}

void PagedServerList::setIds(std::vector<long long> ids) {
    std::lock_guard lock(mutex_);
    ids_ = std::move(ids);
}

std::vector<long long> PagedServerList::ids() const {
    std::lock_guard lock(mutex_);
    return ids_;
}

PagedServerList::Page PagedServerList::pageAfter(const std::optional<std::string>& cursor) const {
    std::lock_guard lock(mutex_);
    std::size_t start = 0;
    // A cursor is 'c' followed by an id; anything else, or an id no longer listed, leaves start at
    // 0. With ids 1 to 6 and page size 3, "c3" finds index 2, so start is 3.
    if (cursor && cursor->size() > 1 && cursor->front() == 'c') {
        const long long after = std::stoll(cursor->substr(1));
        const auto it = std::find(ids_.begin(), ids_.end(), after);
        if (it != ids_.end()) start = static_cast<std::size_t>(it - ids_.begin()) + 1;
    }
    Page page;
    // end is clamped to the list size: from start 3, end is 6, the page is {4, 5, 6} and hasMore
    // is false; with no cursor the page is {1, 2, 3} and next is "c3".
    const std::size_t end = std::min(ids_.size(), start + pageSize_);
    page.ids.assign(ids_.begin() + static_cast<long>(start), ids_.begin() + static_cast<long>(end));
    page.hasMore = end < ids_.size();
    if (page.hasMore) page.next = "c" + std::to_string(page.ids.back());
    return page;
}

void PagedServerList::stallNext() {
    std::lock_guard lock(mutex_);
    stallNext_ = true;
}

FixtureReply PagedServerList::answer(const std::optional<std::string>& cursor,
                                     const Encode& encode) {
    // The page is built before the lock because pageAfter() takes the same non-recursive mutex.
    // Reading and clearing the stall flag under one lock stalls only the next request, and the
    // reply's content is fixed when asked, not when released.
    FixtureReply reply = encode(pageAfter(cursor));
    std::lock_guard lock(mutex_);
    ++asked_;
    reply.stall = stallNext_;
    stallNext_ = false;
    return reply;
}

std::size_t PagedServerList::asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

const char* pagingOrderName(PagingOrder order) {
    switch (order) {
        case PagingOrder::OpeningSlowThenPullDown:
            return "opening page slow, then a pull-down";
        case PagingOrder::OpeningSlowThenPullUp:
            return "opening page slow, then a pull-up";
        case PagingOrder::PullUpSlowThenPullDownWithANewItem:
            return "pull-up slow, a pull-down with a new item answered first";
        case PagingOrder::PullUpSlowThenReload:
            return "pull-up slow, a reload answered first";
        case PagingOrder::SamePageAnsweredTwice:
            return "the same page asked and answered twice";
    }
    // Covers a value outside the enum.
    return "?";
}

namespace {

bool until(const std::function<bool()>& pred) {
    // Pumps the main run loop until pred holds, giving up after 10 seconds of real time.
    return foundation::RunLoop::main().runUntil(pred, 10);
}

}  // namespace

void runPagingOrder(PagingOrder order, PagedServerList& list, FixtureServer& server,
                    const PagedScreenDriver& screen) {
    SCOPED_TRACE(pagingOrderName(order));
    const std::vector<long long> listed = {1, 2, 3, 4, 5, 6};
    // A 0 in front shifts the first page from {1, 2, 3} to {0, 1, 2}, so a stale answer shows as
    // wrong or repeated rows.
    const std::vector<long long> withANewItem = {0, 1, 2, 3, 4, 5, 6};
    const auto firstPage = [&](const std::vector<long long>& ids) {
        return std::vector<long long>(ids.begin(),
                                      ids.begin() + static_cast<long>(list.pageSize()));
    };
    list.setIds(listed);
    // The counter is never reset and one list serves every order, so requests are counted from
    // this snapshot.
    const std::size_t before = list.asked();
    const auto asked = [&](std::size_t n) {
        return until([&] { return list.asked() >= before + n; });
    };
    const auto shows = [&](const std::vector<long long>& ids) {
        return until([&] { return screen.shown() == ids; });
    };
    const auto openAndSettle = [&] {
        screen.open();
        return until([&] { return screen.settled() && screen.shown() == firstPage(listed); });
    };

    std::vector<long long> expected;
    switch (order) {
        case PagingOrder::OpeningSlowThenPullDown:
            // Each case returns without any check when the driver lacks the path it needs.
            if (!screen.pullDown) return;
            // The opening request stalls, the pull-down is answered at once from the longer list,
            // and the later opening reply must not replace it.
            list.stallNext();
            screen.open();
            ASSERT_TRUE(asked(1));
            list.setIds(withANewItem);
            screen.pullDown();
            ASSERT_TRUE(asked(2));
            ASSERT_TRUE(shows(firstPage(withANewItem)));
            expected = firstPage(withANewItem);
            break;
        case PagingOrder::OpeningSlowThenPullUp:
            list.stallNext();
            screen.open();
            ASSERT_TRUE(asked(1));
            // A pull-up that asks with nothing listed stalls too; both replies carry the first
            // page of the unchanged list.
            if (screen.pullUpAsksWhileEmpty) list.stallNext();
            screen.pullUp();
            if (screen.pullUpAsksWhileEmpty) {
                ASSERT_TRUE(asked(2));
            }
            expected = firstPage(listed);
            break;
        case PagingOrder::PullUpSlowThenPullDownWithANewItem:
        case PagingOrder::PullUpSlowThenReload: {
            const bool reload = order == PagingOrder::PullUpSlowThenReload;
            if (reload ? !screen.reload : !screen.pullDown) return;
            ASSERT_TRUE(openAndSettle());
            // Request 2, the pull-up for "c3", stalls with {4, 5, 6}; request 3 fetches {0, 1, 2}
            // at once, and the late page must not be appended.
            list.stallNext();
            screen.pullUp();
            ASSERT_TRUE(asked(2));
            list.setIds(withANewItem);
            if (reload)
                screen.reload();
            else
                screen.pullDown();
            ASSERT_TRUE(asked(3));
            ASSERT_TRUE(shows(firstPage(withANewItem)));
            expected = firstPage(withANewItem);
            break;
        }
        case PagingOrder::SamePageAnsweredTwice:
            if (!screen.askNextPageAgain) return;
            ASSERT_TRUE(openAndSettle());
            list.stallNext();
            screen.pullUp();
            ASSERT_TRUE(asked(2));
            // Both requests for the second page stall; after release, items 1 to 6 must show once
            // each.
            list.stallNext();
            screen.askNextPageAgain();
            ASSERT_TRUE(asked(3));
            expected = std::vector<long long>(listed.begin(), listed.begin() + 2 * list.pageSize());
            break;
    }
    // Released only after the fast path has been seen, so the late answers land last.
    server.releaseStalled();
    EXPECT_TRUE(until(screen.settled));
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(screen.shown(), expected);
    EXPECT_EQ(screen.rows(), static_cast<long>(expected.size()));
    const auto error = screen.updateError();
    // gtest evaluates the streamed message only on failure, so *error is read only when an error
    // is present.
    EXPECT_FALSE(error) << *error;
    screen.close();
    foundation::RunLoop::main().runUntilIdle();
}

void runEveryPagingOrder(PagedServerList& list, FixtureServer& server,
                         const PagedScreenDriver& screen) {
    // One list and server serve all five orders in turn; each order starts by resetting the ids to
    // 1 to 6.
    for (PagingOrder order :
         {PagingOrder::OpeningSlowThenPullDown, PagingOrder::OpeningSlowThenPullUp,
          PagingOrder::PullUpSlowThenPullDownWithANewItem, PagingOrder::PullUpSlowThenReload,
          PagingOrder::SamePageAnsweredTwice})
        runPagingOrder(order, list, server, screen);
}

}  // namespace zvtest
