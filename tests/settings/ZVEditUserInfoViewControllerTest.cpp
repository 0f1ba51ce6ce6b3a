/*
 * Exercises a profile editor whose table shows the avatar, nickname, sex, birthday with zodiac
 * sign, city and signature of the signed-in user. Each test signs in with a chosen user record and
 * pushes a fresh editor. The helpers drive the editor the way a person would: tapping rows,
 * answering action sheets, editing text on a pushed screen, or picking and cropping an avatar from
 * the photo library. Leaving with the back item sends a PUT to "/account" only when a value
 * differs from the record; these tests check what it sends, what the app's record ends up as, and
 * what the voice-forbid count does while the editor is alive.
 */
#include "settings/ZVEditUserInfoViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/TableView.h"
#include "tests/settings/SignInTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using zvtest::FixtureReply;
using json = nlohmann::json;

// 1990-01-01 00:00 in Asia/Shanghai.
constexpr long long kBirthday = 631123200000LL;

json storedUser() {
    return {{"nickName", "老王"},
            {"sex", 1},
            {"province", "上海"},
            {"city", "上海"},
            {"sign", nullptr},
            {"birthday", kBirthday},
            {"avatarUrl", "http://avatar.zorvel.invalid/old.jpg"}};
}

class ZVEditUserInfoViewControllerTest : public signintest::SignInScreenTest {
  protected:
    // Fixes the time zone so that the birthday millisecond value shows as 1990-01-01 00:00 and is
    // sent back as that local time; the destructor undoes it so other tests see the default zone.
    ZVEditUserInfoViewControllerTest() { setenv("TZ", "Asia/Shanghai", 1); }
    ~ZVEditUserInfoViewControllerTest() override { unsetenv("TZ"); }

    std::shared_ptr<ZVEditUserInfoViewController> editor;

    // Each call signs in again with the given record and clears the requests and recorder log, so
    // a loop of cases starts from a clean state every time.
    void open(const json& user = storedUser()) {
        signIn(accountData(42, "tok", "lc42", user));
        server.clearRequests();
        recorder->log.clear();
        editor = std::make_shared<ZVEditUserInfoViewController>();
        push(editor);
    }
    void tapRow(long row) {
        auto table = editor->tableView();
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(window.tap(cell));
        window.advance(1);
    }
    std::string detail(long row) {
        auto cell = editor->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        return cell && cell->detailTextLabel() ? cell->detailTextLabel()->text() : "";
    }
    // Row 2 opens a sheet whose buttons are, in order, two sex choices and cancel; the index picks
    // one of them. storedUser has sex 1, so index 1 changes nothing.
    void chooseSex(std::size_t index) {
        tapRow(2);
        auto sheet = window.visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"女", "男", "取消"}));
        sheet->pressButton(index);
        window.advance(1);
    }
    // The row pushes a text editor, and its right bar item saves the text and pops back to the
    // profile editor.
    void editText(long row, const std::string& text) {
        tapRow(row);
        auto screen = std::dynamic_pointer_cast<ZVTextEditViewController>(top());
        ASSERT_TRUE(screen);
        screen->textView()->setText(text);
        ASSERT_TRUE(tapBarItem(false));
        window.advance(1);
        ASSERT_EQ(top(), editor);
    }
    // Writes a PNG into the picker's library directory, chooses the second sheet button (the
    // library), picks the file, and confirms the cropper. The test then waits for the background
    // encoding to fill avatarData.
    void pickAvatar() {
        const auto library = ui::ImagePickerController::photoLibraryDirectory();
        std::filesystem::create_directories(library);
        auto picture = gfx::Image::withColor(gfx::Color::rgba(0.9, 0.4, 0.2), {300, 200});
        ASSERT_TRUE(picture->writePng((library / "me.png").string()));
        tapRow(0);
        auto sheet = window.visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"拍照", "从相册中选取", "取消"}));
        sheet->pressButton(1);
        window.advance(1);
        auto picker =
            std::dynamic_pointer_cast<ui::ImagePickerController>(editor->presentedViewController());
        ASSERT_TRUE(picker);
        picker->pick(gfx::Image::fromFile((library / "me.png").string()));
        window.advance(1);
        auto cropper = std::dynamic_pointer_cast<ui::ImageCropperViewController>(
            editor->presentedViewController());
        ASSERT_TRUE(cropper);
        EXPECT_EQ(cropper->cropFrame(), (gfx::Rect{0, 100, 375, 375}));
        ASSERT_TRUE(window.tapText("确定"));
        EXPECT_TRUE(editor->imagePhoto()) << "shown at once";
        window.advance(1);
        ASSERT_TRUE(waitFor([&] { return editor->avatarData().has_value(); }));
    }
    void back() { ASSERT_TRUE(tapBarItem(true)); }
    bool popped() const { return nav->viewControllers().size() == 1; }
};

TEST_F(ZVEditUserInfoViewControllerTest, ShowsTheSignedInUsersValues) {
    const auto png =
        *gfx::Image::withColor(gfx::Color::fromRGB(0x4fc396), {120, 120}, 1)->pngData();
    server.on("GET", "/me.png",
              FixtureReply::text(std::string(png.begin(), png.end()), "image/png"));
    json user = storedUser();
    user["avatarUrl"] = server.url("/me.png");
    open(user);
    auto head = std::dynamic_pointer_cast<ZVEditUserInfoPhotoCell>(
        editor->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(head);
    ASSERT_TRUE(waitFor([&] { return head->imageViewUserHead()->image() != nullptr; }));
    EXPECT_EQ(head->imageViewUserHead()->frame().size, (gfx::Size{60, 60}));
    EXPECT_EQ(editor->title(), "编辑资料");
    EXPECT_EQ(forbids(), 1);
    // These are rows 1 to 5. The sex value 1 shows as the second sheet title, and a null signature
    // shows as "".
    const std::vector<std::string> details = {"老王", "男", "1990年01月01日 摩羯座", "上海", ""};
    for (long row = 1; row <= 5; ++row) EXPECT_EQ(detail(row), details[row - 1]) << row;
    EXPECT_EQ(editor->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 75);
    EXPECT_EQ(editor->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 49);
    shoot("profile-editor.png");
}

// What the back control sends after each edit, against the signed-in record.
TEST_F(ZVEditUserInfoViewControllerTest, BackSendsAllValuesOnlyWhenSomethingDiffers) {
    zvtest::StorageBucket bucket(server, "oss-zorvel-avatar", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    server.on("PUT", "/account", FixtureReply::json(R"({"status": 0})"));
    // The body every change sends: every field rebuilt from the record, with the birthday as local
    // time. The signature is absent because it was null, and avatarUrl is left out here because it
    // is checked separately.
    const json loaded = {{"nickName", "老王"},
                         {"sex", 1},
                         {"province", "上海"},
                         {"city", "上海"},
                         {"birthday", "1990-01-01 00:00:00"}};
    // Returns a copy of loaded with one key replaced, so each case states only the field it
    // changes.
    auto with = [&](const char* key, json value) {
        json j = loaded;
        j[key] = std::move(value);
        return j;
    };
    struct Case {
        const char* what;
        json user;
        std::function<void()> edit;
        std::optional<json> sent;  // none: nothing goes out
        bool avatar = false;
    };
    json noBirthday = storedUser();
    noBirthday.erase("birthday");
    const Case cases[] = {
        {"leaving at once", storedUser(), [] {}, std::nullopt},
        {"nickname only", storedUser(), [&] { editText(1, "小王"); }, with("nickName", "小王")},
        {"empty signature over a null one", storedUser(), [&] { editText(5, ""); }, std::nullopt},
        {"the same sex", storedUser(), [&] { chooseSex(1); }, std::nullopt},
        {"the other sex", storedUser(), [&] { chooseSex(0); }, with("sex", 0)},
        {"untouched date sheet without a birthday", noBirthday,
         [&] {
             tapRow(3);
             ASSERT_TRUE(editor->datePicker());
             ASSERT_TRUE(window.tap(editor->datePicker()->buttonDone()));
             window.advance(1);
         },
         with("birthday", "1970-01-01 08:00:00")},
        {"a new avatar alone", storedUser(), [&] { pickAvatar(); }, loaded, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.user);
        c.edit();
        back();
        ASSERT_TRUE(waitFor([&] { return popped(); }));
        auto sent = server.requests("/account");
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        EXPECT_EQ(sent[0].method, "PUT");
        json change = json::parse(sent[0].form.at("accountJson"));
        std::string url;
        if (c.avatar) {
            ASSERT_TRUE(change.contains("avatarUrl"));
            url = change["avatarUrl"];
            change.erase("avatarUrl");
            const std::string prefix = "http://avatar.zorvel.invalid/";
            // The key runs from the end of the prefix up to the '?'; if there is no '?', find
            // returns npos and substr takes the rest of the URL.
            const std::string key = url.substr(prefix.size(), url.find('?') - prefix.size());
            ASSERT_TRUE(bucket.object(key)) << url;
            EXPECT_EQ(bucket.object(key)->data, *editor->avatarData());
        }
        EXPECT_EQ(change, *c.sent);
        EXPECT_EQ(recorder->log, (std::vector<std::string>{"userInfoUpdate"}));
        if (c.avatar) {
            EXPECT_EQ(manager().myInfo()->avatarUrl, url);
        }
        // Letting banners finish and releasing the editor before the next case keeps the forbid
        // count and the shown views from carrying over.
        settleScreen();
        editor.reset();
        window.runUntilIdle();
        EXPECT_EQ(forbids(), 0) << "the screen is gone";
    }
    // Each case signs in again from storedUser, so the record is left as the last case made it,
    // which kept sex 1.
    EXPECT_EQ(manager().myInfo()->sex, 1);
}

TEST_F(ZVEditUserInfoViewControllerTest, AFailedSaveStaysAndTheNextBackRetries) {
    open();
    server.once("PUT", "/account", FixtureReply::json(errorReply(5001, "昵称已被占用")));
    server.on("PUT", "/account", FixtureReply::json(R"({"status": 0})"));
    editText(1, "小王");
    back();
    // The updating overlay is up as soon as back is tapped.
    EXPECT_EQ(ui::ProgressHUD::HUDForView(editor->view())->labelText(), "正在更新用户信息");
    // The server's error message is shown as the banner. The editor stays open and keeps the
    // edited value in its row, while the app's record keeps the old nickname until the retry
    // succeeds.
    ASSERT_TRUE(waitForBanner("昵称已被占用"));
    EXPECT_FALSE(overlayShown(editor->view()));
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(detail(1), "小王");
    EXPECT_EQ(manager().myInfo()->nickName, "老王");
    settleScreen();
    back();
    ASSERT_TRUE(waitFor([&] { return popped(); }));
    EXPECT_EQ(server.requests("/account").size(), 2u);
    EXPECT_EQ(manager().myInfo()->nickName, "小王");
}

TEST_F(ZVEditUserInfoViewControllerTest, CancellingTheCitySheetOrTappingTheDimmingKeepsTheCity) {
    open();
    tapRow(4);
    auto sheet = editor->locateView();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(editor->popUpBackView()->isHidden());
    shoot("profile-editor-city.png");
    ASSERT_TRUE(window.tap(sheet->cancelButton()));
    window.advance(1);
    EXPECT_TRUE(editor->popUpBackView()->isHidden());
    EXPECT_EQ(detail(4), "上海");

    tapRow(4);
    sheet = editor->locateView();
    // A tap on the dimming above the sheet closes it like cancel and removes the sheet from its
    // superview.
    ASSERT_TRUE(window.tapAt({187, 200}));
    window.advance(1);
    EXPECT_TRUE(editor->popUpBackView()->isHidden());
    EXPECT_FALSE(sheet->superview());
    EXPECT_EQ(detail(4), "上海");

    tapRow(4);
    ASSERT_TRUE(window.tap(editor->locateView()->locateDoneBtn()));
    window.advance(1);
    // Done without scrolling takes the picker's current entry, which here is a different province
    // than the one stored.
    EXPECT_EQ(detail(4), "北京");
    EXPECT_EQ(editor->province(), "北京");

    tapRow(3);
    shoot("profile-editor-birthday.png");
}

}  // namespace
