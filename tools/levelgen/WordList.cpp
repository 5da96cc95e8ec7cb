// WordList.cpp: reading SCOWL, Hunspell's no-suggest entries and the blocklist.
#include "tools/levelgen/WordList.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>

namespace levelgen {

namespace {

bool isPlainWord(const std::string& w, std::size_t minLength, std::size_t maxLength) {
    if (w.size() < minLength || w.size() > maxLength) return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// FNV-1a over every byte read, so the database records exactly which lists made it.
struct Digest {
    unsigned long long hash = 1469598103934665603ULL;
    void add(const std::string& text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
    }
    std::string text() const {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", hash);
        return out;
    }
};

}  // namespace

LetterCounts countLetters(const std::string& word) {
    LetterCounts counts{};
    for (char c : word)
        if (c >= 'a' && c <= 'z') ++counts[static_cast<std::size_t>(c - 'a')];
    return counts;
}

bool canForm(const LetterCounts& letters, const LetterCounts& word) {
    for (std::size_t i = 0; i < 26; ++i)
        if (word[i] > letters[i]) return false;
    return true;
}

std::vector<std::string> WordList::inflections(const std::string& w) {
    std::vector<std::string> forms = {w, w + "s", w + "es", w + "ed", w + "d", w + "ing", w + "er", w + "ers", w + "y"};
    if (!w.empty() && w.back() == 'e') forms.push_back(w.substr(0, w.size() - 1) + "ing");
    if (w.size() >= 2 && w.back() != 'e') forms.push_back(w + w.back() + "ing");
    if (w.size() >= 2 && w.back() != 'e') forms.push_back(w + w.back() + "ed");
    if (w.size() >= 2) forms.push_back(w + w.back() + "y");
    return forms;
}

bool WordList::isAccepted(const std::string& w) const { return acceptedSet_.count(w) > 0; }

bool WordList::load(const WordListOptions& options, std::string& error) {
    Digest digest;
    auto blockWord = [&](const std::string& w) {
        for (const std::string& form : inflections(w)) blocked_.insert(form);
    };

    std::ifstream blocklist(options.blocklistFile);
    if (!blocklist) {
        error = "cannot read the blocklist " + options.blocklistFile;
        return false;
    }
    for (std::string line; std::getline(blocklist, line);) {
        if (line.empty() || line[0] == '#') continue;
        digest.add(line);
        blockWord(line);
    }

    std::ifstream hunspell(options.hunspellDictionary);
    if (!hunspell) {
        error = "cannot read the Hunspell dictionary " + options.hunspellDictionary;
        return false;
    }
    for (std::string line; std::getline(hunspell, line);) {
        auto slash = line.find('/');
        if (slash == std::string::npos || line.find('!', slash) == std::string::npos) continue;
        std::string word = line.substr(0, slash);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
        digest.add(word);
        blockWord(word);
    }

    std::map<std::string, int> sizes;
    const int allSizes[] = {10, 20, 35, 40, 50, 55, 60, 70};
    bool readAny = false;
    for (int size : allSizes) {
        if (size > options.maxAcceptedSize) break;
        for (const char* kind : {"english-words.", "american-words."}) {
            std::string path = options.scowlDirectory + "/" + kind + std::to_string(size);
            std::ifstream in(path);
            if (!in) continue;
            readAny = true;
            for (std::string line; std::getline(in, line);) {
                digest.add(line);
                if (!isPlainWord(line, 3, 8)) continue;
                sizes.emplace(line, size);
            }
        }
    }
    if (!readAny) {
        error = "no SCOWL word list found in " + options.scowlDirectory;
        return false;
    }
    for (const auto& [text, size] : sizes) {
        if (blocked_.count(text)) continue;
        accepted_.push_back({text, size, countLetters(text)});
        acceptedSet_.insert(text);
    }
    std::stable_sort(accepted_.begin(), accepted_.end(), [](const Word& a, const Word& b) { return a.size < b.size; });
    for (const std::string& b : blocked_)
        if (isPlainWord(b, 3, 16)) blockedWords_.push_back({b, 0, countLetters(b)});
    digest_ = digest.text();
    return true;
}

}  // namespace levelgen
