/*
 * Tests the profile screen reached after sign-up, where the user gives a nickname, sex, city and
 * avatar. It also checks the order in which "完成" checks these fields. Each test starts signed in
 * as account 42 with the request log cleared and the screen pushed, so every request counted later
 * comes from the screen. The helpers act as a person would: chooseSex answers the action sheet,
 * openCity returns the city wheel and pickAvatar goes through library, picker and cropper.
 * sentChange reads the accountJson form field of the n-th PUT to "/account", which is how the
 * tests see what was saved.
 */
#include "settings/RegisterForUserInfoViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "tests/settings/SignInTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using zvtest::FixtureReply;
using json = nlohmann::json;

class RegisterForUserInfoViewControllerTest : public signintest::SignInScreenTest {
  protected:
    std::shared_ptr<RegisterForUserInfoViewController> profile =
        std::make_shared<RegisterForUserInfoViewController>();

    // Clearing the requests after signIn keeps the sign-in traffic out of every later sent()
    // count.
    RegisterForUserInfoViewControllerTest() {
        signIn(accountData(42, "tok", "lc42"));
        server.clearRequests();
        push(profile);
    }

    std::shared_ptr<ui::TextField> nick() { return profile->textFieldNickName()->textField(); }
    std::shared_ptr<ui::TextField> sexField() { return profile->textFieldSex()->textField(); }
    std::shared_ptr<ui::TextField> cityField() { return profile->textFieldCity()->textField(); }

    // The index follows the button order checked below: 0 is 女, 1 is 男, 2 is 取消. The one-second
    // advance lets the sheet finish closing before the caller looks at the field.
    void chooseSex(std::size_t index) {
        ASSERT_TRUE(window.tap(profile->textFieldSex()));
        auto sheet = window.visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"女", "男", "取消"}));
        sheet->pressButton(index);
        window.advance(1);
    }
    // locateView() can be null if the tap did not open the wheel, so every caller asserts on the
    // result.
    std::shared_ptr<TSLocateView> openCity() {
        EXPECT_TRUE(window.tap(profile->textFieldCity()));
        window.advance(1);
        return profile->locateView();
    }
    // A tap on a row of the wheel, as a person turns it.
    void tapRow(const std::shared_ptr<TSLocateView>& sheet, long row, long component) {
        auto picker = sheet->locatePicker();
        // The row's rect is converted to window coordinates (a nullptr target view) so that tapAt
        // hits the row where it is drawn. The last assert proves the tap really selected that row.
        const gfx::Rect r = picker->convertRectToView(picker->rectForRow(row, component), nullptr);
        ASSERT_TRUE(window.tapAt(r.center()));
        window.advance(1);
        ASSERT_EQ(picker->selectedRowInComponent(component), row);
    }
    void pressDone() { ASSERT_TRUE(window.tapText("完成")); }
    // Puts a picture into the photo library, picks and crops it.
    void pickAvatar() {
        // The library directory may not exist in a fresh test sandbox, so it is created before the
        // PNG is written.
        const auto library = ui::ImagePickerController::photoLibraryDirectory();
        std::filesystem::create_directories(library);
        auto picture = gfx::Image::withColor(gfx::Color::rgba(0.2, 0.5, 0.8), {300, 200});
        ASSERT_TRUE(picture->writePng((library / "beach.png").string()));
        ASSERT_TRUE(window.tap(profile->headPicture()));
        auto sheet = window.visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"拍照", "从相册中选取", "取消"}));
        sheet->pressButton(1);
        window.advance(1);
        auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(
            profile->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::PhotoLibrary);
        picker->pick(gfx::Image::fromFile((library / "beach.png").string()));
        window.advance(1);
        auto cropper = std::dynamic_pointer_cast<ui::ImageCropperViewController>(
            profile->presentedViewController());
        ASSERT_TRUE(cropper);
        // The 300×200 picture is shown in a 375-point square frame starting 100 points down. This
        // is the frame the cropper must offer whatever the picture's size.
        EXPECT_EQ(cropper->cropFrame(), (gfx::Rect{0, 100, 375, 375}));
        shoot("profile-cropper.png");
        ASSERT_TRUE(window.tapText("确定"));
        window.advance(1);
        EXPECT_FALSE(profile->presentedViewController());
        // The cropped picture reaches avatarData asynchronously, so the helper polls instead of
        // reading it at once.
        ASSERT_TRUE(waitFor([&] { return profile->avatarData().has_value(); }));
    }
    // The wheel is accepted at its default (北京-北京), so every field but the avatar is filled and
    // "完成" reaches the avatar check.
    void fillAllButAvatar() {
        nick()->setText("小红");
        chooseSex(0);
        auto sheet = openCity();
        ASSERT_TRUE(sheet);
        sheet->done();
        window.advance(1);
    }
    json sentChange(std::size_t index) {
        auto requests = sent("/account");
        // If fewer PUTs were sent, the EXPECT records the failure and an empty json is returned
        // instead of indexing past the end.
        EXPECT_GT(requests.size(), index);
        if (requests.size() <= index) return {};
        EXPECT_EQ(requests[index].method, "PUT");
        return json::parse(requests[index].form.at("accountJson"));
    }
};

TEST_F(RegisterForUserInfoViewControllerTest, DoneChecksInOrderAndNamesOnlyTheFirstGap) {
    EXPECT_EQ(profile->title(), "填写个人信息");
    // forbids() counts one for the live screen; the save test below shows it fall to 0 once the
    // screen is released.
    EXPECT_EQ(forbids(), 1);
    shoot("profile.png");
    struct Step {
        std::function<void()> fill;
        const char* shown;
    };
    // Each step fills one more field before "完成" is pressed, so the expected message is always the
    // next gap in the order nickname, sex, city, avatar.
    const Step steps[] = {
        {[] {}, "昵称不能为空"},
        {[&] { nick()->setText("  "); }, "性别不能为空"},  // spaces alone pass
        {[&] { chooseSex(0); }, "城市不能为空"},
        {[&] {
             auto sheet = openCity();
             ASSERT_TRUE(sheet);
             sheet->done();
             window.advance(1);
         },
         "必须设置一个头像"},
    };
    const char* all[] = {"昵称不能为空", "性别不能为空", "城市不能为空", "必须设置一个头像"};
    for (const Step& step : steps) {
        step.fill();
        pressDone();
        // Every message is checked, so a case fails if a later gap's banner shows too, not only if
        // the right one is missing.
        for (const char* text : all)
            EXPECT_EQ(shows(text), text == std::string(step.shown)) << text;
        // The banner must clear before the next step, or its text would still be found there.
        settleScreen();
    }
    settle();
    // The avatar was never set, so no step got past the checks and nothing was saved.
    EXPECT_TRUE(sent("/account").empty());
}

// The limit is 15 UTF-16 units, not characters or bytes.
TEST_F(RegisterForUserInfoViewControllerTest, NicknameIsCutToFifteenWithoutSplittingAPair) {
    EXPECT_EQ(nick()->returnKeyType(), ui::ReturnKeyType::Next);
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    // Ten CJK plus ten Latin letters is 20 units, so only the first 15 stay. Fourteen letters plus
    // the 2-unit emoji would be 16, so the emoji is refused whole and the later "z" fits as the
    // 15th unit. Thirteen letters plus the emoji is exactly 15, so the "z" is dropped.
    for (const Case& c : {Case{"一二三四五六七八九十abcdefghij", "一二三四五六七八九十abcde"},
                          // The pair is kept out whole; typing goes on after it.
                          Case{"abcdefghijklmn" + smile + "z", "abcdefghijklmnz"},
                          Case{"abcdefghijklm" + smile + "z", "abcdefghijklm" + smile}}) {
        type(nick(), c.typed);
        EXPECT_EQ(nick()->text(), c.kept);
        EXPECT_LE(foundation::utf16Length(nick()->text()), 15u);
    }
    // "Next" goes on to the sex menu.
    ASSERT_TRUE(window.pressReturn());
    ASSERT_TRUE(window.visibleAlert());
    EXPECT_EQ(window.visibleAlert()->buttonTitles.front(), "女");
}

TEST_F(RegisterForUserInfoViewControllerTest, SexAndCityFieldsOpenTheirChoicesNeverTheKeyboard) {
    // Cancelling first proves that numSex stays empty rather than defaulting to a choice. A null
    // firstResponder proves no keyboard came up.
    chooseSex(2);  // cancel before any choice
    EXPECT_FALSE(profile->numSex());
    EXPECT_FALSE(window.firstResponder());
    EXPECT_EQ(sexField()->text(), "");
    chooseSex(0);
    EXPECT_EQ(profile->numSex(), std::optional<long long>(0));
    EXPECT_EQ(sexField()->text(), "女");
    chooseSex(1);
    EXPECT_EQ(sexField()->text(), "男");

    auto sheet = openCity();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(window.firstResponder());
    EXPECT_FALSE(profile->popUpBackView()->isHidden());
    // The wheel sits flush with the bottom of the view and spans the full 375-point width.
    EXPECT_EQ(sheet->frame(),
              (gfx::Rect{0, profile->view()->bounds().height() - sheet->frame().height(), 375,
                         sheet->frame().height()}));
    shoot("city-picker.png");
    // Done at once answers the first province and its first city.
    sheet->done();
    window.advance(1);
    EXPECT_EQ(cityField()->text(), "北京-北京");
    EXPECT_EQ(profile->province(), std::optional<std::string>("北京"));
    EXPECT_TRUE(profile->popUpBackView()->isHidden());
    EXPECT_FALSE(sheet->superview()) << "the closed sheet leaves the screen";
}

// Rows 2 then 4 of the province column are tapped to show that a later turn replaces an earlier
// one.
TEST_F(RegisterForUserInfoViewControllerTest, TurningTheProvinceResetsTheCityAndCancelKeepsTheOld) {
    auto sheet = openCity();
    ASSERT_TRUE(sheet);
    tapRow(sheet, 2, 0);
    tapRow(sheet, 4, 0);  // 河北
    tapRow(sheet, 2, 1);  // its third city
    EXPECT_EQ(sheet->locate().city, std::optional<std::string>("秦皇岛"));
    // Row 0 of the city column is the province's first city, 太原 here. The latitude check shows the
    // locate result also carries coordinates.
    tapRow(sheet, 5, 0);  // 山西: the city column starts over
    EXPECT_EQ(sheet->locatePicker()->selectedRowInComponent(1), 0);
    EXPECT_EQ(sheet->locate().state, std::optional<std::string>("山西"));
    EXPECT_EQ(sheet->locate().city, std::optional<std::string>("太原"));
    EXPECT_GT(sheet->locate().latitude, 30);
    sheet->done();
    window.advance(1);
    EXPECT_EQ(cityField()->text(), "山西-太原");

    sheet = openCity();
    ASSERT_TRUE(sheet);
    // A province is turned but cancelled, so the field, the stored city and the dimmed backdrop
    // must all return to the 山西-太原 state.
    tapRow(sheet, 1, 0);
    ASSERT_TRUE(window.tap(sheet->cancelButton()));
    window.advance(1);
    EXPECT_EQ(cityField()->text(), "山西-太原");
    EXPECT_EQ(profile->city(), std::optional<std::string>("太原"));
    EXPECT_TRUE(profile->popUpBackView()->isHidden());
}

// A picked and cropped picture goes to the avatar bucket, then the profile
// to PUT "/account"; a failure keeps everything and "完成" sends it again.
TEST_F(RegisterForUserInfoViewControllerTest, SavesTheAvatarAndProfileAndRetriesAfterAFailure) {
    // The bucket fixture keeps every uploaded object so the test can match the avatar URLs against
    // real stored data.
    zvtest::StorageBucket bucket(server, "oss-zorvel-avatar", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    // once() answers only the first PUT with the 5001 error, and on() answers every later one with
    // success, so the first "完成" fails and the second saves.
    server.once("PUT", "/account", FixtureReply::json(errorReply(5001, "服务器繁忙")));
    server.on("PUT", "/account", FixtureReply::json(R"({"status": 0})"));
    fillAllButAvatar();
    // The camera is missing here: "拍照" does nothing.
    ASSERT_TRUE(window.tap(profile->headTipPicture()));
    window.visibleAlert()->pressButton(0);
    window.advance(1);
    EXPECT_FALSE(profile->presentedViewController());
    pickAvatar();
    const std::string avatar = *profile->avatarData();
    // FF D8 is the JPEG start-of-image marker, so the PNG picked from the library was re-encoded
    // before being stored as avatarData.
    EXPECT_EQ(avatar.substr(0, 2), "\xFF\xD8") << "JPEG";

    pressDone();
    auto hud = ui::ProgressHUD::HUDForView(profile->view());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "请稍等");
    // The failure leaves the screen on top with every field as the user left it, so pressing again
    // needs no re-entry.
    ASSERT_TRUE(waitForBanner("服务器繁忙"));
    EXPECT_EQ(top(), profile);
    EXPECT_EQ(nick()->text(), "小红");
    EXPECT_EQ(sexField()->text(), "女");
    EXPECT_EQ(cityField()->text(), "北京-北京");
    settleScreen();

    pressDone();
    // On success the profile screen leaves, leaving only the root in the navigation stack.
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; }));
    // The picture is uploaded again on the retry, so each of the two PUTs names its own stored
    // object.
    ASSERT_EQ(bucket.objectCount(), 2u) << "the same picture, once per try";
    for (std::size_t i = 0; i < 2; ++i) {
        json change = sentChange(i);
        EXPECT_EQ(change["nickName"], "小红");
        EXPECT_EQ(change["sex"], 0);
        EXPECT_EQ(change["province"], "北京");
        EXPECT_EQ(change["city"], "北京");
        ASSERT_TRUE(change.contains("avatarUrl"));
        const std::string url = change["avatarUrl"];
        const std::string key =
            url.substr(std::string("http://avatar.zorvel.invalid/").size(),
                       url.find('?') - std::string("http://avatar.zorvel.invalid/").size());
        auto stored = bucket.object(key);
        ASSERT_TRUE(stored) << key;
        EXPECT_EQ(stored->data, avatar);
    }
    // A successful save also updates the signed-in user's cached info with the new nickname.
    EXPECT_EQ(manager().myInfo()->nickName, std::optional<std::string>("小红"));
    // Releasing the last reference and running the loop must give back the screen's forbid.
    profile.reset();
    window.runUntilIdle();
    EXPECT_EQ(forbids(), 0);
}

TEST_F(RegisterForUserInfoViewControllerTest, SignedOutTheOverlayGoesAndTheReasonShows) {
    fillAllButAvatar();
    pickAvatar();
    // Signing out after the form is complete makes the only failing condition the missing sign-in.
    manager().logout([] {}, nullptr);
    settle();
    pressDone();
    ASSERT_TRUE(waitForBanner("未登录"));
    // The waiting overlay must go away with the failure, leaving the screen usable.
    EXPECT_FALSE(overlayShown(profile->view()));
    EXPECT_EQ(top(), profile);
}

}  // namespace
