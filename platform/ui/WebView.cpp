/*
 * Turns HTML into a title plus a flat list of text blocks and shows them as stacked labels in a
 * scroll view. parse scans tags with string searches and builds no tree: text between tags is
 * buffered, then flushed as one block whenever a block or anchor tag opens or closes. loadRequest
 * fetches the page and hands the parsed body to show, which rebuilds the labels. layoutSubviews
 * then stacks those labels, doing the work once per width. The delegate hears of start, finish and
 * failure.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Text.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

// Casting to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Encodes cp as UTF-8 in 1 to 4 bytes by range; zero and values past 0x10FFFF write nothing.
// Example: 0xE9 is below 0x800, so it gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
void appendCodePoint(std::string& out, unsigned long cp) {
    if (cp == 0 || cp > 0x10FFFF) return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string decodeEntities(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const auto semi = s.find(';', i);
        // The ';' must be at most 10 characters after the '&'; otherwise the '&' is kept as text
        // and scanning goes on after it.
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string name = s.substr(i + 1, semi - i - 1);
        static const std::pair<const char*, const char*> named[] = {
            {"amp", "&"},  {"lt", "<"},   {"gt", ">"},   {"quot", "\""},
            {"apos", "'"}, {"nbsp", " "}, {"copy", "©"}, {"middot", "·"}};
        bool done = false;
        for (const auto& [n, v] : named)
            if (name == n) {
                out += v;
                done = true;
            }
        // Numeric forms are &#65; (decimal) and &#x41; (hex). stoul throws when no digits follow,
        // as in "&#x;", and the catch leaves the '&' as literal text.
        if (!done && name.size() > 1 && name[0] == '#') {
            try {
                const bool hex = name[1] == 'x' || name[1] == 'X';
                appendCodePoint(out, std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10));
                done = true;
            } catch (...) {
            }
        }
        if (!done) {
            out += s[i];
            continue;
        }
        // Jumps to the ';' so that the loop's ++i resumes after the entity.
        i = semi;
    }
    return out;
}

// Runs of white space become one space; the ends are trimmed.
std::string collapse(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A space is owed only once some text is written, which trims the leading run. A
            // trailing run is dropped because no later character emits it.
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Matches the lowercased name against the lowercased tag, but reads the value from the original
// tag at the same offsets, so the value keeps its case. A match must start the tag or follow white
// space, so "data-href" does not count as "href". Quoted values run to the same quote, or to the
// end if it is unclosed. Unquoted values end at white space or '>'. Returns empty when the
// attribute is absent or has nothing after '='.
std::string attribute(const std::string& tag, const std::string& name) {
    const std::string l = lower(tag);
    for (auto pos = l.find(name); pos != std::string::npos; pos = l.find(name, pos + 1)) {
        if (pos > 0 && !std::isspace(static_cast<unsigned char>(l[pos - 1]))) continue;
        auto eq = l.find_first_not_of(" \t\r\n", pos + name.size());
        if (eq == std::string::npos || l[eq] != '=') continue;
        auto v = l.find_first_not_of(" \t\r\n", eq + 1);
        if (v == std::string::npos) return {};
        if (tag[v] == '"' || tag[v] == '\'') {
            const auto end = tag.find(tag[v], v + 1);
            return tag.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1);
        }
        const auto end = tag.find_first_of(" \t\r\n>", v);
        return tag.substr(v, end == std::string::npos ? std::string::npos : end - v);
    }
    return {};
}

}  // namespace

WebPage WebPage::parse(const std::string& html) {
    WebPage page;
    std::string text;
    Kind kind = Kind::Paragraph;
    std::string href;
    bool inTitle = false;
    std::string title;
    // Emits the buffered text as one block of the current kind, only if it is non-empty after
    // decoding and collapsing. Only Link blocks carry the href.
    auto flush = [&] {
        std::string t = collapse(decodeEntities(text));
        if (!t.empty()) page.blocks.push_back({kind, t, kind == Kind::Link ? href : std::string()});
        text.clear();
    };
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            (inTitle ? title : text) += html[i++];
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const auto end = html.find("-->", i + 4);
            // An unterminated comment swallows the rest of the input.
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        const auto close = html.find('>', i);
        // An unclosed '<' ends parsing; the final flush still keeps the text gathered so far.
        if (close == std::string::npos) break;
        const std::string tag = html.substr(i + 1, close - i - 1);
        i = close + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        std::string name = lower(tag.substr(closing ? 1 : 0));
        // The name is cut at white space or '/', so "<br/>" gives "br" and "</P>" gives "p".
        name = name.substr(0, name.find_first_of(" \t\r\n/"));
        if (!closing && (name == "script" || name == "style")) {
            // Searches a lowercased copy so that "</SCRIPT>" also ends a "<script>".
            const auto end = lower(html).find("</" + name, i);
            i = end == std::string::npos ? html.size() : html.find('>', end) + 1;
            continue;
        }
        if (name == "title") {
            inTitle = !closing;
            continue;
        }
        const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
        const bool block = heading || name == "p" || name == "div" || name == "li" ||
                           name == "br" || name == "tr" || name == "section" || name == "article" ||
                           name == "ul" || name == "ol" || name == "table" || name == "body";
        // Example: <p>See <a href="x">docs</a> now</p> gives Paragraph "See", then Link "docs"
        // with href "x", then Paragraph "now".
        if (name == "a") {
            flush();
            kind = closing ? Kind::Paragraph : Kind::Link;
            href = closing ? std::string() : decodeEntities(attribute(tag, "href"));
            continue;
        }
        // Other tags such as span or b are dropped without a flush, so their text joins the
        // surrounding block.
        if (!block) continue;
        flush();
        // Closing tags and br reset the kind to Paragraph; an opening tag sets the kind for the
        // text that follows it.
        if (closing || name == "br")
            kind = Kind::Paragraph;
        else
            kind = heading ? Kind::Heading : name == "li" ? Kind::ListItem : Kind::Paragraph;
    }
    // Flushes trailing text that had no closing block tag.
    flush();
    page.title = collapse(decodeEntities(title));
    return page;
}

WebView::WebView() : WebView(gfx::Rect{}) {}

WebView::WebView(const gfx::Rect& frame) : ScrollView(frame) {
    setBackgroundColor(gfx::Color::whiteColor());
    setAlwaysBounceVertical(true);
}

WebView::~WebView() {
    // Cancels a pending fetch; its callback also checks its weak pointer.
    if (task_) task_->cancel();
}

bool WebView::isLoadableURL(const std::string& url) {
    const std::string l = lower(url);
    return (l.rfind("http://", 0) == 0 && l.size() > 7) ||
           (l.rfind("https://", 0) == 0 && l.size() > 8);
}

void WebView::loadRequest(const std::string& url) {
    // Cancels any earlier fetch, so at most one task is pending. url_ is recorded even for a
    // rejected URL, so reload retries it. A rejected URL reports failure with no start call.
    stopLoading();
    url_ = url;
    if (!isLoadableURL(url)) {
        fail(foundation::Error("不支持的网址", -1002));
        return;
    }
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    http::HttpClient client;
    client.setTimeout(30);
    // The callback holds only a weak pointer, so the fetch does not keep the view alive, and a
    // destroyed view ignores the result.
    std::weak_ptr<View> weak = weak_from_this();
    http::Request request;
    request.url = url;
    task_ = client.send(std::move(request), [weak](const http::Result& result) {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self) return;
        // Cleared before any delegate call, so isLoading() is already false inside those calls.
        self->task_.reset();
        if (!result.ok()) {
            self->fail(*result.error);
            return;
        }
        // The fetch itself succeeded but the server answered with an error. The status becomes the
        // error's code; bodies with other statuses are parsed and shown.
        if (result.response.status >= 400) {
            self->fail(
                foundation::Error("网页打不开(" + std::to_string(result.response.status) + ")",
                                  result.response.status));
            return;
        }
        self->show(WebPage::parse(result.response.body));
        if (auto d = self->delegate()) d->webViewDidFinishLoad(*self);
    });
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    // Parses at once and sends no start call. baseUrl is only recorded, so a later reload fetches
    // baseUrl over the network.
    stopLoading();
    url_ = baseUrl;
    show(WebPage::parse(html));
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::stopLoading() {
    if (task_) task_->cancel();
    task_.reset();
}

void WebView::reload() {
    if (!url_.empty()) loadRequest(url_);
}

void WebView::fail(const foundation::Error& error) {
    if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

std::string WebView::pageText() const {
    std::string out = page_.title;
    for (const auto& b : page_.blocks) {
        // Joins the title and blocks with newlines; with an empty title the first line is the
        // first block.
        if (!out.empty()) out += '\n';
        out += b.text;
    }
    return out;
}

bool WebView::openInDesktopBrowser() const {
    // Short-circuits, so openURL is called only for an http or https URL.
    return isLoadableURL(url_) && Application::shared().openURL(url_);
}

void WebView::show(WebPage page) {
    page_ = std::move(page);
    // Old labels are removed before the new page's labels are added; each label wraps to as many
    // lines as it needs.
    for (auto& l : labels_) l->removeFromSuperview();
    labels_.clear();
    auto add = [&](const std::string& text, gfx::Font font, gfx::Color color) {
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        label->setTextColor(color);
        label->setNumberOfLines(0);
        addSubview(label);
        labels_.push_back(label);
    };
    if (!page_.title.empty())
        add(page_.title, gfx::Font::boldSystemFont(20), gfx::Color::fromRGB(0x222222));
    for (const auto& b : page_.blocks) {
        switch (b.kind) {
            case WebPage::Kind::Heading:
                add(b.text, gfx::Font::boldSystemFont(17), gfx::Color::fromRGB(0x222222));
                break;
            case WebPage::Kind::Link:
                add(b.text, gfx::Font::systemFont(15), gfx::Color::fromRGB(0x1a5fb4));
                break;
            case WebPage::Kind::ListItem:
                add("• " + b.text, gfx::Font::systemFont(15), gfx::Color::fromRGB(0x333333));
                break;
            case WebPage::Kind::Paragraph:
                add(b.text, gfx::Font::systemFont(15), gfx::Color::fromRGB(0x333333));
                break;
        }
    }
    // The bounds width is never -1, so the next layout always restacks the new labels.
    laidOutWidth_ = -1;
    setNeedsLayout();
}

void WebView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const double width = bounds().width();
    // Restacks only when the width changes, since label heights depend only on width.
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    const double margin = 16;
    double y = margin;
    for (auto& label : labels_) {
        // Example: at width 320 each label is measured 288 wide. Labels 24 and 40 high sit at y 16
        // and 50, and the content height ends at 116.
        const gfx::Size size = label->sizeThatFits({width - 2 * margin, 1e6});
        label->setFrame({margin, y, width - 2 * margin, size.height});
        y += size.height + 10;
    }
    setContentSize({width, y + margin});
}

}  // namespace ui
