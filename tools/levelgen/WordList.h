// WordList: the dictionary the level generator draws from — SCOWL's English and American
// word lists by size, the words a player knows (small sizes) and the words accepted
// besides them — with the blocklist of words a level never shows.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

namespace levelgen {

// Letter counts of a word or a letter set, for "can these letters form that word".
using LetterCounts = std::array<unsigned char, 26>;
LetterCounts countLetters(const std::string& lowerWord);
bool canForm(const LetterCounts& letters, const LetterCounts& word);

struct Word {
    std::string text;  // lower case
    int size;          // the smallest SCOWL size that lists it
    LetterCounts counts;
};

struct WordListOptions {
    std::string scowlDirectory = "/usr/share/dict/scowl";
    std::string hunspellDictionary = "/usr/share/hunspell/en_US.dic";
    std::string blocklistFile;
    int maxAcceptedSize = 50;
};

class WordList {
public:
    // Loads the lists; `error` is set (and false returned) when a list cannot be read.
    bool load(const WordListOptions& options, std::string& error);

    // Every accepted word (3 to 8 letters, a to z only, not blocked), by size then text.
    const std::vector<Word>& accepted() const { return accepted_; }
    bool isBlocked(const std::string& lowerWord) const { return blocked_.count(lowerWord) > 0; }
    bool isAccepted(const std::string& lowerWord) const;
    const std::set<std::string>& blocked() const { return blocked_; }
    // Blocked words of 3 to 16 letters, with their counts, for formability checks.
    const std::vector<Word>& blockedWords() const { return blockedWords_; }
    // A digest of the word lists read, recorded in the database.
    const std::string& digest() const { return digest_; }

    // A word with its inflections (plurals, past and -ing forms, -er forms).
    static std::vector<std::string> inflections(const std::string& word);

private:
    std::vector<Word> accepted_;
    std::set<std::string> acceptedSet_;
    std::set<std::string> blocked_;
    std::vector<Word> blockedWords_;
    std::string digest_;
};

}  // namespace levelgen
