// Putting an older page of 10 messages (texts of mixed lengths, with a time
// separator) on top of a conversation of 1,000 rows: the rows' heights, the
// table update and the layout of the rows on screen. Aim: one page within a
// 60 Hz frame (16 ms).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/UserInfo.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVSystemMessage.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/render/NamedImages.h"
#include "platform/ui/testing/TestWindow.h"

namespace {

constexpr long long kConversation = 700;

// A fresh temporary home, and no server beyond the loopback address.
void useTemporaryHome() {
    static const std::string home = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "zorvel-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) dir = std::filesystem::temp_directory_path().string();
        setenv("ZORVEL_HOME", dir.c_str(), 1);
        setenv("ZORVEL_API_HOST", "127.0.0.1:9", 1);
        return dir;
    }();
}

std::shared_ptr<ZVMessage> makeText(int i) {
    static const std::vector<std::string> texts = {
        "好",
        "今天的天气真好，我们一起去公园散步吧？",
        "A longer message that mixes English and 中文 so that the bubble wraps over several "
        "lines, with a few more words to make it three or four lines tall.",
        "明天见！",
    };
    auto m = ZVNormalMessage::initWithContent(texts[static_cast<std::size_t>(i) % texts.size()],
                                              std::nullopt, std::nullopt, std::nullopt);
    m->senderUid = i % 2 ? 9 : 42;
    m->isSendFromMe = i % 2 == 0;
    m->createTime = 1'700'000'000'000LL + i * 60'000LL;
    return m;
}

void BM_InsertOlderPage(benchmark::State& state) {
    useTemporaryHome();
    ui::installNamedImageProvider();
    auto user = std::make_shared<UserInfo>();
    user->uid = 9;
    user->nickName = "小林";
    auto conversation = ZVMessageContainerConversation::initWithUserInfo(user);
    conversation->conversationId = kConversation;
    auto screen = ZVConversationViewController::initWithConversation(conversation);
    ui::testing::TestWindow window(screen);
    window.runUntilIdle();
    ZVMessageManagerDelegate::Messages rows;
    for (int i = 0; i < 1000; ++i) rows.push_back(makeText(i));
    screen->onMessageReceiveForConversation(kConversation, rows);
    window.advance(0.2);

    int next = 0;
    for (auto _ : state) {
        std::vector<ZVConversationViewController::Item> page;
        page.emplace_back(std::make_shared<ZVSystemMessageTime>(1'600'000'000'000LL));
        for (int i = 0; i < 10; ++i) page.emplace_back(makeText(next++));
        screen->insertOldMessage(std::move(page));
        window.runUntilIdle();
    }
    state.counters["rows"] = static_cast<double>(screen->messageArray().size());
}
BENCHMARK(BM_InsertOlderPage)->Unit(benchmark::kMillisecond);

}  // namespace
