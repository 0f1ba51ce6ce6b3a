#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace foundation {
struct Error;
}
namespace ui {
class Button;
class Label;
}  // namespace ui

// The income screen's amount form: the Sprock amount to withdraw (at most 13
// digits), a live preview of its money value and "全部提取", which fills in
// the whole balance. Each accepted edit checks the preview one second later
// on the main queue; only amounts from 100000 up are asked of the server,
// each once in a row, and smaller ones show 0.00.
class ZVIncomeWithdrawTableViewCell : public ui::TableViewCell, public ui::TextFieldDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "ZVIncomeWithdrawTableViewCell";
    static double getHeight() { return 185; }
    // The smallest amount the server prices; below it the preview is 0.00.
    static constexpr std::int64_t kSmallestPreviewedSprock = 100000;
    static constexpr std::size_t kMaxDigits = 13;

    ZVIncomeWithdrawTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    // The amount in the field; 0 when it is empty.
    std::int64_t getWithdrawSprockCount() const;
    // The money value shown, in yuan.
    double getWithdrawRMBCount() const { return resultRMB_; }
    // The amount whose value the preview shows: 0 while it shows 0.00
    // for no amount or an amount below the smallest priced one.
    std::int64_t previewedSprockCount() const { return previewedSprockCount_; }
    // Asks the server for the amount's value and shows the answer; the
    // callbacks (either may be empty) hear it too. The amount counts as
    // asked, answered or not.
    void queryPreview(std::int64_t sprock, std::function<void(double rmb)> success,
                      std::function<void(const foundation::Error&)> failure);

    std::int64_t maxSprock() const { return maxSprock_; }
    void setMaxSprock(std::int64_t sprock) { maxSprock_ = sprock; }
    std::int64_t lastQuerySprockCount() const { return lastQuerySprockCount_; }

    void clearFirstResponder();
    void withdrawAllAction();
    // Reads the field now and updates the preview.
    void checkWithdrawCount();

    const std::shared_ptr<ui::TextField>& textFieldWithdraw() const { return textFieldWithdraw_; }
    const std::shared_ptr<ui::Label>& labelWithdrawCount() const { return labelWithdrawCount_; }
    const std::shared_ptr<ui::Button>& buttonWithdrawAll() const { return buttonWithdrawAll_; }

    bool textFieldShouldChangeCharactersInRange(ui::TextField& textField,
                                                foundation::TextRange range,
                                                const std::string& replacement) override;
    void layoutSubviews() override;

  private:
    void updatePreviewLabel(const char* captionColor);
    void showPreview(std::int64_t sprock, double rmb);

    std::int64_t maxSprock_ = 0;
    std::int64_t lastQuerySprockCount_ = 0;
    std::int64_t previewedSprockCount_ = 0;
    double resultRMB_ = 0;
    std::shared_ptr<ui::TextField> textFieldWithdraw_;
    std::shared_ptr<ui::Label> labelWithdrawCount_;
    std::shared_ptr<ui::Button> buttonWithdrawAll_;
    bool wired_ = false;
};
