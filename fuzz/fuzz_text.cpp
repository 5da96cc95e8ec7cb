// fuzz_text: the text utilities every part of the game splits and rewrites its lists with.
// Input: text NUL separator NUL replacement. Each result is checked against a plain model.
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "game/app/GameApplication.h"

namespace {

// A split happens at any one separator character; a trailing piece is kept only when not empty.
std::vector<std::string> splitAtCharacters(const std::string& text, const std::string& separators) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) pieces.push_back(current);
    return pieces;
}

// Each occurrence, left to right and never overlapping, replaced once.
std::string replacedEverywhere(const std::string& text, const std::string& search, const std::string& replacement) {
    if (search.empty()) return text;
    std::string out;
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(search, at)) != std::string::npos; at = found + search.size())
        out.append(text, at, found - at).append(replacement);
    return out.append(text, at, std::string::npos);
}

std::size_t occurrences(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    std::vector<std::string> in = fuzzing::parts(fuzzing::text(data, size), 3);
    const std::string& text = in[0];
    const std::string& separator = in[1];
    const std::string& replacement = in[2];

    require(GameApplication::componentsSeparatedByString(text, separator) == splitAtCharacters(text, separator),
            "componentsSeparatedByString differs from the model");

    std::vector<std::string> words = GameApplication::componentsSeparatedByWord(text, separator);
    if (separator.empty()) {
        require(words == std::vector<std::string>{text}, "an empty separator splits nothing");
    } else {
        require(words.size() == occurrences(text, separator) + 1, "one piece more than separators");
        std::string joined;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i) joined += separator;
            joined += words[i];
            require(words[i].find(separator) == std::string::npos, "a piece holds the separator");
        }
        require(joined == text, "the pieces joined again are not the text");
    }

    // The replacement loop moves the text's tail at each hit; keep the work per input small.
    if (text.size() * (replacement.size() + 1) <= (std::size_t{1} << 20))
        require(GameApplication::replaceAll(text, separator, replacement) ==
                    replacedEverywhere(text, separator, replacement),
                "replaceAll differs from the model");

    for (const std::string& changed : {GameApplication::capitalizeWord(text), GameApplication::toLowerString(text),
                                       GameApplication::capitalize(text)}) {
        require(changed.size() == text.size(), "a case change changed the length");
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto before = static_cast<unsigned char>(text[i]), after = static_cast<unsigned char>(changed[i]);
            bool letter = (before | 0x20) >= 'a' && (before | 0x20) <= 'z';
            require(letter ? (after | 0x20) == (before | 0x20) : after == before, "a case change touched a non-letter");
        }
    }
    return 0;
}
