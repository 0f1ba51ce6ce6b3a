#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The logo, the version, the maker's lines and the way to the user
// agreement; with the server control switch on, the forum and chat group.
class AboutViewController : public ui::ViewController {
  public:
    AboutViewController();
    void viewDidLoad() override;
    void back();
    void doUserProtocol();

    const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
    const std::shared_ptr<ui::Label>& labelVersion() const { return labelVersion_; }
    const std::shared_ptr<ui::Label>& labelQQ() const { return labelQQ_; }
    const std::shared_ptr<ui::Label>& labelBBS() const { return labelBBS_; }
    const std::shared_ptr<ui::Button>& btnUserProtocol() const { return btnUserProtocol_; }
    const std::shared_ptr<ui::Label>& companyName() const { return companyName_; }
    const std::shared_ptr<ui::Label>& timeAndRight() const { return timeAndRight_; }

  private:
    std::shared_ptr<ui::ImageView> logoView_;
    std::shared_ptr<ui::Label> labelVersion_;
    std::shared_ptr<ui::Label> labelQQ_;
    std::shared_ptr<ui::Label> labelBBS_;
    std::shared_ptr<ui::Button> btnUserProtocol_;
    std::shared_ptr<ui::Label> companyName_;
    std::shared_ptr<ui::Label> timeAndRight_;
};
