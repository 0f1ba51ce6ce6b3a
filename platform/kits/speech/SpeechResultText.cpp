#include "platform/kits/speech/SpeechResultText.h"

#include <nlohmann/json.hpp>

namespace kits {

std::string speechResultJson(const std::vector<RecognizedWord>& words, int sentence, bool isLast,
                             bool punctuation) {
    auto slot = [](const std::string& text, long beginMs) {
        return nlohmann::json{{"bg", beginMs}, {"cw", {{{"w", text}, {"sc", 0}}}}};
    };
    nlohmann::json ws = nlohmann::json::array();
    // Readers join the slots as they stand, so the blank between two words
    // travels with the second, as the service sends words of such languages.
    for (const auto& w : words) ws.push_back(slot(ws.empty() ? w.text : " " + w.text, w.beginMs));
    if (punctuation && !words.empty()) ws.push_back(slot(".", words.back().beginMs));
    nlohmann::json result{{"sn", sentence}, {"ls", isLast}, {"ws", std::move(ws)}};
    return result.dump();
}

std::string speechResultPlain(const std::vector<RecognizedWord>& words, bool punctuation) {
    std::string text;
    for (const auto& w : words) {
        if (!text.empty()) text += ' ';
        text += w.text;
    }
    if (punctuation && !text.empty()) text += '.';
    return text;
}

}  // namespace kits
