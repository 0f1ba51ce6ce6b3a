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

ZVMyMembershipCardsViewController::ZVMyMembershipCardsViewController() {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

ZVMyMembershipCardsViewController::~ZVMyMembershipCardsViewController() {
    zvbus::unregisterObserver<ZVMyMembershipCardCellDelegate>(this);
}

std::shared_ptr<ZVMyMembershipCardsViewController> ZVMyMembershipCardsViewController::self() {
    return std::static_pointer_cast<ZVMyMembershipCardsViewController>(shared_from_this());
}

void ZVMyMembershipCardsViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setTitle("会员卡列表");
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    auto me = self();

    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsSelection(false);
    tableView_->registerClass<ZVMyMembershipCardCell>(ZVMyMembershipCardCell::kIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    ZVPagedListViews::addRefreshControls(*tableView_, me, header_, footer_);
    view()->addSubview(tableView_);

    imageViewNull_ = ZVPagedListViews::addNullImage(*tableView_);

    loadNewData();
    zvbus::registerObserver<ZVMyMembershipCardCellDelegate>(me);
}

void ZVMyMembershipCardsViewController::loadNewData() {
    std::weak_ptr<ZVMyMembershipCardsViewController> weak = self();
    ZVMembershipManager::shareInstance().queryMyMembershipCards(
        std::nullopt, kPageSize,
        [weak](ZVMembershipRequestOperator::Cards cards, std::optional<std::string> context,
               bool hasMore) {
            auto me = weak.lock();
            if (!me) return;
            me->cardList_ = std::move(cards);
            me->tableView_->reloadData();
            me->context_ = std::move(context);
            ZVPagedListViews::endFirstPage(*me->footer_, hasMore);
            me->imageViewNull_->setHidden(!me->cardList_.empty());
            me->header_->endRefreshing();
        },
        [weak](const foundation::Error&) {
            if (auto me = weak.lock()) me->header_->endRefreshing();
        });
}

void ZVMyMembershipCardsViewController::loadMoreData() {
    std::weak_ptr<ZVMyMembershipCardsViewController> weak = self();
    ZVMembershipManager::shareInstance().queryMyMembershipCards(
        context_, kPageSize,
        [weak](ZVMembershipRequestOperator::Cards cards, std::optional<std::string> context,
               bool hasMore) {
            auto me = weak.lock();
            if (!me) return;
            me->footer_->endRefreshing();
            me->appendCards(std::move(cards));
            me->tableView_->reloadData();
            me->context_ = std::move(context);
            if (!hasMore) me->footer_->endRefreshingWithNoMoreData();
        },
        [weak](const foundation::Error&) {
            if (auto me = weak.lock()) me->footer_->endRefreshing();
        });
}

void ZVMyMembershipCardsViewController::appendCards(
    std::vector<std::shared_ptr<ZVMembershipModel>> cards) {
    std::weak_ptr<ZVMyMembershipCardsViewController> weak = self();
    // Below the rows shown when the update runs: a refresh may have replaced
    // the list since the page was asked for.
    foundation::DispatchQueue::main().async([weak, cards = std::move(cards)] {
        auto me = weak.lock();
        if (!me || cards.empty()) return;
        auto& list = me->cardList_;
        std::vector<ui::IndexPath> rows;
        for (std::size_t i = 0; i < cards.size(); ++i)
            rows.push_back(ui::IndexPath::forRow(static_cast<long>(list.size() + i), 0));
        list.insert(list.end(), cards.begin(), cards.end());
        ui::View::setAnimationsEnabled(false);
        me->tableView_->beginUpdates();
        me->tableView_->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
        me->tableView_->endUpdates();
        ui::View::setAnimationsEnabled(true);
    });
}

void ZVMyMembershipCardsViewController::onMembershipRenew(
    const std::shared_ptr<ZVMembershipModel>& membership) {
    if (!membership) return;
    auto buy = std::make_shared<ZVBuyMembershipViewController>(
        membership->toUid, membership->toNickName, membership->status.value_or(0));
    buy->setHidesBottomBarWhenPushed(true);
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
    if (row < cardList_.size()) cell->setMembershipModel(cardList_[row]);
    return cell;
}

std::optional<double> ZVMyMembershipCardsViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVMyMembershipCardCell::getCellHeight();
}
