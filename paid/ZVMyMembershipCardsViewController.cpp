/*
 * Runs the signed-in user's membership card screen: a table fed from a paged list of cards, filled
 * by queryMyMembershipCards on the membership manager. loadNewData asks for the first page with no
 * context and reloads the whole table. loadMoreData passes the saved context and hands the page to
 * appendCards, which inserts only the new rows on a later main-queue turn. Each load takes a token
 * from cardList_ before the call and gives it back to apply or fail, and an answer apply does not
 * accept is dropped. Callbacks hold only a weak pointer, so answers arriving after the screen is
 * gone are ignored.
 */
#include "paid/ZVMyMembershipCardsViewController.h"

#include "app/ZVBaseNavigationController.h"
#include "app/ZVExtensionCenter.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVMembershipManager.h"
#include "paid/ZVMembershipModel.h"
#include "paid/ZVPagedListViews.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ImageView.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPagedList+Table.h"

ZVMyMembershipCardsViewController::ZVMyMembershipCardsViewController()
    : cardList_([](const std::shared_ptr<ZVMembershipModel>& card) {
          // A null record yields no key.
          return card ? card->toUid : std::nullopt;
      }) {
    setHidesBottomBarWhenPushed(true);
    // Content stops at the bars instead of running beneath them.
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

ZVMyMembershipCardsViewController::~ZVMyMembershipCardsViewController() {
    // Pairs with the registration made at the end of viewDidLoad.
    zvbus::unregisterObserver<ZVMyMembershipCardCellDelegate>(this);
}

std::shared_ptr<ZVMyMembershipCardsViewController> ZVMyMembershipCardsViewController::self() {
    // Works only once a shared_ptr owns the controller; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    return std::static_pointer_cast<ZVMyMembershipCardsViewController>(shared_from_this());
}

void ZVMyMembershipCardsViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setTitle("会员卡列表");
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    auto me = self();

    // Starts at the view's bounds and follows its size through the autoresizing mask.
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Rows take no taps; the only action on a card is its renew button.
    tableView_->setAllowsSelection(false);
    tableView_->registerClass<ZVMyMembershipCardCell>(ZVMyMembershipCardCell::kIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    ZVPagedListViews::addRefreshControls(*tableView_, me, header_, footer_);
    view()->addSubview(tableView_);

    imageViewNull_ = ZVPagedListViews::addNullImage(*tableView_);
    // The lambda is checked again each time follow() runs after an applied answer, showing the
    // image only while cardList_ is empty.
    emptyState_ = ZVEmptyState({imageViewNull_}, [this] { return cardList_.empty(); });

    loadNewData();
    zvbus::registerObserver<ZVMyMembershipCardCellDelegate>(me);
}

void ZVMyMembershipCardsViewController::loadNewData() {
    std::weak_ptr<ZVMyMembershipCardsViewController> weak = self();
    // The token must come back to apply or fail so the list can tell this answer from a later one.
    const auto request = cardList_.refresh();
    ZVMembershipManager::shareInstance().queryMyMembershipCards(
        std::nullopt, kPageSize,
        [weak, request](ZVMembershipRequestOperator::Cards cards,
                        std::optional<std::string> context, bool hasMore) {
            auto me = weak.lock();
            if (!me) return;
            // The header stops even when the answer is then dropped.
            me->header_->endRefreshing();
            // A first page replaces the list, so the whole table is reloaded rather than rows
            // inserted.
            if (!me->cardList_.apply(request, std::move(cards)).applied()) return;
            me->tableView_->reloadData();
            // Saved only for an accepted page; the next loadMoreData continues from it.
            me->context_ = std::move(context);
            ZVPagedListViews::endFirstPage(*me->footer_, hasMore);
            me->emptyState_.follow();
        },
        [weak, request](const foundation::Error&) {
            auto me = weak.lock();
            if (!me) return;
            // Tells the list the request ended without data; the rows shown stay.
            me->cardList_.fail(request);
            me->header_->endRefreshing();
        });
}

void ZVMyMembershipCardsViewController::loadMoreData() {
    std::weak_ptr<ZVMyMembershipCardsViewController> weak = self();
    // The token is for the page following context_.
    const auto request = cardList_.more(context_);
    ZVMembershipManager::shareInstance().queryMyMembershipCards(
        context_, kPageSize,
        [weak, request](ZVMembershipRequestOperator::Cards cards,
                        std::optional<std::string> context, bool hasMore) {
            auto me = weak.lock();
            if (!me) return;
            me->footer_->endRefreshing();
            // Saving the new context and marking the footer as finished wait until appendCards has
            // applied the page; if the page is dropped, context_ keeps its old value.
            me->appendCards(request, std::move(cards),
                            [context = std::move(context), hasMore](auto& screen) {
                                screen.context_ = context;
                                if (!hasMore) screen.footer_->endRefreshingWithNoMoreData();
                            });
        },
        [weak, request](const foundation::Error&) {
            auto me = weak.lock();
            if (!me) return;
            me->cardList_.fail(request);
            me->footer_->endRefreshing();
        });
}

void ZVMyMembershipCardsViewController::appendCards(
    const Cards::Request& request, std::vector<std::shared_ptr<ZVMembershipModel>> cards,
    std::function<void(ZVMyMembershipCardsViewController&)> applied) {
    std::weak_ptr<ZVMyMembershipCardsViewController> weak = self();
    foundation::DispatchQueue::main().async(
        [weak, request, cards = std::move(cards), applied = std::move(applied)]() mutable {
            auto me = weak.lock();
            if (!me) return;
            const auto update = me->cardList_.apply(request, std::move(cards));
            if (!update.applied()) return;
            // If apply replaced the list, every row changes; otherwise only the appended ones go
            // in, e.g. 10 cards shown plus a page of 10 gives first 10, count 10, rows 10 to 19.
            if (update.kind == Cards::Update::Kind::Replaced)
                me->tableView_->reloadData();
            else
                insertPageRows(*me->tableView_, update.first, update.count);
            me->emptyState_.follow();
            // Runs only after the rows are in and the empty state is settled.
            applied(*me);
        });
}

void ZVMyMembershipCardsViewController::onMembershipRenew(
    const std::shared_ptr<ZVMembershipModel>& membership) {
    // A broadcast without a record is ignored.
    if (!membership) return;
    auto buy = std::make_shared<ZVBuyMembershipViewController>(
        membership->toUid, membership->toNickName, membership->status.value_or(0));
    buy->setHidesBottomBarWhenPushed(true);
    // Shown modally, wrapped in its own navigation controller, not pushed.
    presentViewController(std::make_shared<ZVBaseNavigationController>(buy), true);
}

long ZVMyMembershipCardsViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(cardList_.size());
}

std::shared_ptr<ui::TableViewCell>
ZVMyMembershipCardsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVMyMembershipCardCell>(
        tableView.dequeueReusableCellWithIdentifier(ZVMyMembershipCardCell::kIdentifier,
                                                    indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the list leaves the reused cell with its previous record.
    if (row < cardList_.size()) cell->setMembershipModel(cardList_.items()[row]);
    return cell;
}

std::optional<double> ZVMyMembershipCardsViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVMyMembershipCardCell::getCellHeight();
}
