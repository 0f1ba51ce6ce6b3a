#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ZVSharePanel.h"

namespace ui {
class Button;
class Label;
class ViewController;
}  // namespace ui

class QJShareActivityDelegate {
  public:
    virtual ~QJShareActivityDelegate() = default;
    virtual void didClickOnShareButton(long shareType) = 0;
    // Extra buttons from 0 in order, then the cancel button.
    virtual void didClickButtonAtIndex(long index) {}
};

// The general share panel: a sheet rising from the bottom over a dimmed
// overlay, share icons four to a row with their labels, extra buttons and a
// cancel button. Without a title it is an inline strip of icons that the
// caller places and that cannot be dismissed.
class QJShareActivity : public ZVSharePanel {
  public:
    static std::shared_ptr<QJShareActivity> initWithTitle(
        const std::optional<std::string>& title, const std::vector<long>& shareTypesArray,
        std::weak_ptr<QJShareActivityDelegate> delegate,
        const std::optional<std::string>& cancelButtonTitle,
        const std::vector<std::string>& otherButtonTitles);
    QJShareActivity();

    static std::vector<long> allShareTypes();

    // Nothing for a panel without title.
    void tappedCancel() override;
    void didClickOnShareButton(ui::Button& button);
    void didClickOnButton(ui::Button& button);

    void share(const std::shared_ptr<ui::ViewController>& host, const std::string& shareUrl,
               const std::string& title, const std::string& content, gfx::ImagePtr image,
               long shareType, ZVShareCompletion completion);
    // The same share action without a panel; the source name must be given.
    static void share(const std::shared_ptr<ui::ViewController>& host,
                      const std::string& fromString, const std::string& shareUrl,
                      const std::string& title, const std::string& content, gfx::ImagePtr image,
                      long shareType, ZVShareCompletion completion);

    std::shared_ptr<QJShareActivityDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QJShareActivityDelegate> d) { delegate_ = std::move(d); }

  private:
    void creatButtonsWithTitle(const std::optional<std::string>& title,
                               const std::optional<std::string>& cancelButtonTitle,
                               const std::vector<long>& shareTypes,
                               const std::vector<std::string>& otherButtonTitles);
    std::shared_ptr<ui::Label> creatTitleLabelWith(const std::string& text);
    std::shared_ptr<ui::Button> creatShareButtonWithColumn(long column, long line, long type);
    std::shared_ptr<ui::Label> creatShareLabelWithColumn(long column, long line, long type);
    std::shared_ptr<ui::Button> creatOperationButtonWith(const std::string& title);
    std::shared_ptr<ui::Button> creatCancelButtonWith(const std::string& title) {
        return creatOperationButtonWith(title);
    }
    // Where the icon of row `line` and column `column` goes.
    gfx::Point iconOrigin(long column, long line) const;

    std::weak_ptr<QJShareActivityDelegate> delegate_;
};
