#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "ui/ZVShareAction.h"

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
class QJShareActivity : public ui::View {
  public:
    static std::shared_ptr<QJShareActivity> initWithTitle(
        const std::optional<std::string>& title, const std::vector<long>& shareTypesArray,
        std::weak_ptr<QJShareActivityDelegate> delegate,
        const std::optional<std::string>& cancelButtonTitle,
        const std::vector<std::string>& otherButtonTitles);
    QJShareActivity();

    static std::vector<long> allShareTypes();

    void showInView(const std::shared_ptr<ui::View>& view);
    void cancel() { tappedCancel(); }
    void tappedCancel();
    void tappedBackGroundView() {}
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

    const std::shared_ptr<ui::View>& backGroundView() const { return backGroundView_; }
    long postionIndexNumber() const { return postionIndexNumber_; }
    bool isHadTitle() const { return isHadTitle_; }
    bool isHadShareButton() const { return isHadShareButton_; }
    double activityHeight() const { return activityHeight_; }
    std::shared_ptr<QJShareActivityDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QJShareActivityDelegate> d) { delegate_ = std::move(d); }
    long shareButtonBetweenWidth() const { return shareButtonBetweenWidth_; }
    const std::map<long, std::string>& shareButtonTitlesDict() const { return titles_; }
    const std::map<long, std::string>& shareButtonImagesDict() const { return images_; }
    bool isOnlyShareButton() const { return isOnlyShareButton_; }
    gfx::Color labelColor() const { return labelColor_; }
    const std::string& fromString() const { return fromString_; }
    void setFromString(std::string from) { fromString_ = std::move(from); }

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

    std::shared_ptr<ui::View> backGroundView_;
    long postionIndexNumber_ = 0;
    bool isHadTitle_ = false;
    bool isHadShareButton_ = false;
    double activityHeight_ = 0;
    std::weak_ptr<QJShareActivityDelegate> delegate_;
    long shareButtonBetweenWidth_ = 0;
    std::map<long, std::string> titles_;
    std::map<long, std::string> images_;
    bool isOnlyShareButton_ = false;
    gfx::Color labelColor_;
    std::string fromString_;
};
