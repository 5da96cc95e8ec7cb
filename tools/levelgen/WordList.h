// WordList: the dictionary the level generator draws from — SCOWL's English and American
// word lists by size (small sizes are the words everyone knows, large ones words a player may
// still try), each word checked by the installed Hunspell spell checker — with the blocklist
// of words a level never shows.
#pragma once

#include <array>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace levelgen {

// Letter counts of a word or a letter set, for "can these letters form that word".
using LetterCounts = std::array<unsigned char, 26>;
LetterCounts countLetters(const std::string& lowerWord);
bool canForm(const LetterCounts& letters, const LetterCounts& word);

struct Word {
    std::string text;   // lower case
    int size;           // the smallest SCOWL size that lists it
    bool spelled;       // the spell checker accepts it as written, in lower case
    bool abbreviation;  // SCOWL also lists it among the abbreviations
};

struct WordListOptions {
    std::string scowlDirectory = "/usr/share/dict/scowl";
    // The Hunspell dictionary; its affix file is the same path ending in ".aff".
    std::string hunspellDictionary = "/usr/share/hunspell/en_US.dic";
    std::string blocklistFile;
    // The widest SCOWL size read: beyond it are words no player tries.
    int maxSize = 70;
};

class WordList {
public:
    // Loads the lists; `error` is set (and false returned) when a list cannot be read.
    bool load(const WordListOptions& options, std::string& error);

    // Every word read (3 to 8 letters, a to z only, not blocked), by size then text.
    const std::vector<Word>& words() const { return words_; }
    // The words of one length, in the same order.
    const std::vector<const Word*>& wordsOfLength(std::size_t length) const;
    const Word* find(const std::string& lowerWord) const;
    bool isBlocked(const std::string& lowerWord) const { return blocked_.count(lowerWord) > 0; }
    // The words, or the blocked words, made of exactly these letters (lower case, sorted).
    const std::vector<const Word*>& anagrams(const std::string& sortedLetters) const;
    const std::vector<const Word*>& blockedAnagrams(const std::string& sortedLetters) const;
    // The listed word that this one only inflects: a plural or third person by "-s" or "-es",
    // a past by "-d" or "-ed", an "-ing" form or a superlative by "-est"; empty when none.
    std::string inflectedFrom(const std::string& lowerWord) const;
    // A digest of the word lists read, recorded in the database.
    const std::string& digest() const { return digest_; }

    // A word with its inflections (plurals, past and -ing forms, -er forms).
    static std::vector<std::string> inflections(const std::string& word);

private:
    std::vector<Word> words_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::vector<const Word*>> byLength_;
    std::unordered_map<std::string, std::vector<const Word*>> anagrams_, blockedAnagrams_;
    std::set<std::string> blocked_;
    std::vector<Word> blockedWords_;
    std::string digest_;
};

}  // namespace levelgen
