/*
 * Declares a view controller that shows one web page. The url and title are set at construction;
 * the web view is made and loaded only in viewDidLoad, so webView() is empty until the view loads.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class WebView;
}

// One web page of the platform, full width under the navigation bar.
class StaticHtmlViewController : public ui::ViewController {
  public:
    StaticHtmlViewController(std::string url, std::string title);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Pops this screen off its navigation stack with animation; does nothing outside one.
    void back();

    const std::string& url() const { return url_; }
    const std::string& titleForVC() const { return titleForVC_; }
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

  private:
    std::string url_;
    std::string titleForVC_;
    std::shared_ptr<ui::WebView> webView_;
};
