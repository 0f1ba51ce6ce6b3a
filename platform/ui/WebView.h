#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/ScrollView.h"

namespace http {
class Task;
}

namespace ui {

class Label;
class WebView;

class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void webViewDidFailLoadWithError(WebView& webView, const foundation::Error& error) {}
};

// A page's readable content: its title and blocks of text.
struct WebPage {
    enum class Kind { Heading, Paragraph, Link, ListItem };
    struct Block {
        Kind kind = Kind::Paragraph;
        std::string text;
        std::string href;  // links only
    };
    std::string title;
    std::vector<Block> blocks;

    // Reads HTML: the title, then headings, paragraphs, list items and links
    // in document order; scripts, styles and markup dropped, entities decoded.
    static WebPage parse(const std::string& html);
};

// Shows a web page as this machine can: the page is fetched (http and https
// only) and its title and readable text are laid out top to bottom, headings
// bold, links in the link colour. No scripts run, no styles apply. The
// window host can hand the same URL to the desktop browser
// (openInDesktopBrowser).
class WebView : public ScrollView {
  public:
    WebView();
    explicit WebView(const gfx::Rect& frame);
    ~WebView() override;

    // Loads the URL; any other scheme (or no URL) loads nothing and fails.
    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseUrl = {});
    void stopLoading();
    void reload();
    bool isLoading() const { return task_ != nullptr; }
    const std::string& requestURL() const { return url_; }
    const WebPage& page() const { return page_; }
    // The page's title and text, one block a line.
    std::string pageText() const;

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on) { scalesPageToFit_ = on; }
    bool allowsInlineMediaPlayback() const { return inlineMedia_; }
    void setAllowsInlineMediaPlayback(bool on) { inlineMedia_ = on; }
    bool mediaPlaybackRequiresUserAction() const { return mediaNeedsAction_; }
    void setMediaPlaybackRequiresUserAction(bool on) { mediaNeedsAction_ = on; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Opens the loaded URL through the application's URL opening.
    bool openInDesktopBrowser() const;

    static bool isLoadableURL(const std::string& url);

    void layoutSubviews() override;

  private:
    void show(WebPage page);
    void fail(const foundation::Error& error);

    std::string url_;
    WebPage page_;
    std::vector<std::shared_ptr<Label>> labels_;
    std::shared_ptr<http::Task> task_;
    std::weak_ptr<WebViewDelegate> delegate_;
    bool scalesPageToFit_ = false;
    bool inlineMedia_ = false;
    bool mediaNeedsAction_ = true;
    double laidOutWidth_ = -1;
};

}  // namespace ui
