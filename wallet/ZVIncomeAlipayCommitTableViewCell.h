/*
 * Declares the submit row and the callback interface its owner implements. The cell keeps the
 * delegate only weakly, so the owner must keep itself alive; the row's height is fixed at 63.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
}

class ZVIncomeAlipayCommitTableViewCell;

// Hears the income screen's submit button.
class ZVIncomeAlipayCommitDelegate {
  public:
    virtual ~ZVIncomeAlipayCommitDelegate() = default;
    // Called once per tap, with the cell passing itself.
    virtual void onAlipayInfoCommit(ZVIncomeAlipayCommitTableViewCell& cell) = 0;
};

// The income screen's submit row: one wide yellow "提 现" button.
class ZVIncomeAlipayCommitTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "ZVIncomeAlipayCommitTableViewCell";
    static double getHeight() { return 63; }

    ZVIncomeAlipayCommitTableViewCell(ui::TableViewCellStyle style,
                                      const std::string& reuseIdentifier);

    std::shared_ptr<ZVIncomeAlipayCommitDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVIncomeAlipayCommitDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<ui::Button>& btnCommit() const { return btnCommit_; }

    void commitAction();
    void layoutSubviews() override;

  private:
    // Weak, so a controller that keeps this cell and is its delegate does not form a cycle with
    // it.
    std::weak_ptr<ZVIncomeAlipayCommitDelegate> delegate_;
    std::shared_ptr<ui::Button> btnCommit_;
    // Becomes true once layoutSubviews has attached the button's target, and stays true.
    bool wired_ = false;
};
