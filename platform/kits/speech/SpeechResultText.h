#pragma once

#include <string>
#include <vector>

namespace kits {

struct RecognizedWord {
    std::string text;
    long beginMs = 0;
};

// The text of one result in the service's JSON shape:
// {"sn":n,"ls":last,"ws":[{"bg":ms,"cw":[{"w":"word","sc":0}]},…]}.
// Every word after the first carries its separating blank ("w":" world"); with
// punctuation a "." slot follows the last word.
std::string speechResultJson(const std::vector<RecognizedWord>& words, int sentence, bool isLast,
                             bool punctuation);

// The same result as plain text: words joined by blanks.
std::string speechResultPlain(const std::vector<RecognizedWord>& words, bool punctuation);

}  // namespace kits
