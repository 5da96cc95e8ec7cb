// WordList.cpp: reading SCOWL, the blocklist and Hunspell's no-suggest entries, and asking
// Hunspell about every word.
#include "tools/levelgen/WordList.h"

#include <hunspell/hunspell.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace levelgen {

namespace {

// Builds the word index that the level tools query, and answers lookups by text, length and sorted
// letters. Loading collects blocked forms first, then merges the SCOWL lists, drops blocked words,
// asks Hunspell about the rest and sorts them by size. Only then are the lookup tables filled,
// because they hold positions in and pointers to the finished lists. Queries find nothing until
// loading has succeeded.
bool isPlainWord(const std::string& w, std::size_t minLength, std::size_t maxLength) {
    if (w.size() < minLength || w.size() > maxLength) return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// FNV-1a over every byte read, so the database records exactly which lists made it.
struct Digest {
    unsigned long long hash = 1469598103934665603ULL;
    void add(const std::string& text) {
        // Unsigned bytes keep characters above 127 from being sign-extended and flipping the high
        // bits of the hash.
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

// Keep these ascending: loading records the first size at which a word appears.
constexpr int scowlSizes[] = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};
constexpr std::size_t longestWord = 8;

}  // namespace

// Counts lower-case letters only; an upper-case word would count as empty and seem formable from
// anything.
LetterCounts countLetters(const std::string& word) {
    LetterCounts counts{};
    for (char c : word)
        if (c >= 'a' && c <= 'z') ++counts[static_cast<std::size_t>(c - 'a')];
    return counts;
}

// Each letter must be present as often as the word uses it: "noon" needs two n and two o, so the
// letters n, o, n fail.
bool canForm(const LetterCounts& letters, const LetterCounts& word) {
    for (std::size_t i = 0; i < 26; ++i)
        if (word[i] > letters[i]) return false;
    return true;
}

// Spells out candidate forms by pattern without checking that they are real words: "run" yields
// "running" but also "runed". The extra forms only enlarge the set that words are matched against.
std::vector<std::string> WordList::inflections(const std::string& w) {
    std::vector<std::string> forms = {w, w + "s", w + "es", w + "ed", w + "d", w + "ing", w + "er", w + "ers", w + "y"};
    if (!w.empty() && w.back() == 'e') forms.push_back(w.substr(0, w.size() - 1) + "ing");
    if (w.size() >= 2 && w.back() != 'e') forms.push_back(w + w.back() + "ing");
    if (w.size() >= 2 && w.back() != 'e') forms.push_back(w + w.back() + "ed");
    if (w.size() >= 2) forms.push_back(w + w.back() + "y");
    return forms;
}

const std::vector<const Word*>& WordList::wordsOfLength(std::size_t length) const {
    static const std::vector<const Word*> none;
    return length < byLength_.size() ? byLength_[length] : none;
}

const Word* WordList::find(const std::string& w) const {
    auto it = index_.find(w);
    return it == index_.end() ? nullptr : &words_[it->second];
}

// Returns the first listed base the word could come from, or an empty string. The word must not be
// empty, as its last letter is read at once. For "cried", "d" leaves "crie", which yields nothing
// if unlisted; then "ed" leaves "cri", whose i becomes y and gives "cry".
std::string WordList::inflectedFrom(const std::string& w) const {
    // Short words ending so are mostly words of their own (need, sing, best).
    const std::size_t shortest = w.back() == 's' ? 4 : 5;
    if (w.size() < shortest) return "";
    for (const char* suffix : {"s", "es", "d", "ed", "ing", "est"}) {
        const std::string end = suffix;
        // Leaves a stem of at least three letters.
        if (w.size() <= end.size() + 2 || w.compare(w.size() - end.size(), end.size(), end) != 0) continue;
        const std::string stem = w.substr(0, w.size() - end.size());
        const bool plural = end == "s" || end == "es";
        if (end == "s" && stem.back() == 's') continue;  // glass, boss
        std::vector<std::string> bases = {stem};
        if (!plural && end != "d") bases.push_back(stem + "e");  // hoping, hoped
        if (!plural && stem.size() >= 2 && stem.back() == stem[stem.size() - 2])
            bases.push_back(stem.substr(0, stem.size() - 1));                            // running, fitted
        if (stem.back() == 'i') bases.push_back(stem.substr(0, stem.size() - 1) + "y");  // cried, happiest
        for (const std::string& base : bases)
            if (base.size() >= 3 && find(base)) return base;
    }
    return "";
}

// The key is the word's letters in ascending order, so "tea" is looked up as "aet". Matches come
// smallest SCOWL size first.
const std::vector<const Word*>& WordList::anagrams(const std::string& sortedLetters) const {
    static const std::vector<const Word*> none;
    auto it = anagrams_.find(sortedLetters);
    return it == anagrams_.end() ? none : it->second;
}

const std::vector<const Word*>& WordList::blockedAnagrams(const std::string& sortedLetters) const {
    static const std::vector<const Word*> none;
    auto it = blockedAnagrams_.find(sortedLetters);
    return it == blockedAnagrams_.end() ? none : it->second;
}

// Call this once on a fresh object, since the lists are appended to and never cleared. On failure
// it returns false with the reason in error, and blocked words may already have been added.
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
        // Comments and blank lines stay out of the digest too, so editing them does not change it.
        // Entries are used as written and must be lower case to match.
        if (line.empty() || line[0] == '#') continue;
        digest.add(line);
        blockWord(line);
    }

    const std::string& dic = options.hunspellDictionary;
    // Swaps the four-character extension: "en_US.dic" gives "en_US.aff".
    const std::string aff = (dic.size() > 4 ? dic.substr(0, dic.size() - 4) : dic) + ".aff";
    std::ifstream hunspell(dic), affixes(aff);
    if (!hunspell || !affixes) {
        error = "cannot read the Hunspell dictionary " + dic + " and its affix file " + aff;
        return false;
    }
    for (std::string line; std::getline(affixes, line);) digest.add(line);
    // Words marked "no suggestion" ('!') are the dictionary's own list of words to keep out.
    for (std::string line; std::getline(hunspell, line);) {
        digest.add(line);
        auto slash = line.find('/');
        // The mark counts only among the flags after the slash, so an entry without flags is never
        // blocked here.
        if (slash == std::string::npos || line.find('!', slash) == std::string::npos) continue;
        std::string word = line.substr(0, slash);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
        blockWord(word);
    }

    // emplace keeps the first size seen, so a word in lists 10 and 35 stays at 10. The map's
    // alphabetical order also settles ties in the later stable sort.
    std::map<std::string, int> sizes;
    std::set<std::string> abbreviations;
    bool readAny = false;
    for (int size : scowlSizes) {
        for (const char* kind :
             {"english-words.", "american-words.", "english-abbreviations.", "american-abbreviations."}) {
            const bool wordList = std::string(kind).find("-words.") != std::string::npos;
            // Abbreviation lists are read at every size, so a common word is flagged even when it
            // is listed as an abbreviation only at a size above the limit.
            if (wordList && size > options.maxSize) continue;
            std::ifstream in(options.scowlDirectory + "/" + kind + std::to_string(size));
            // A missing list is skipped, but at least one word list must open; abbreviations alone
            // do not count.
            if (!in) continue;
            readAny = readAny || wordList;
            for (std::string line; std::getline(in, line);) {
                digest.add(line);
                if (!isPlainWord(line, 3, longestWord)) continue;
                if (wordList)
                    sizes.emplace(line, size);
                else
                    abbreviations.insert(line);
            }
        }
    }
    if (!readAny) {
        error = "no SCOWL word list found in " + options.scowlDirectory;
        return false;
    }

    std::unique_ptr<Hunhandle, void (*)(Hunhandle*)> speller(Hunspell_create(aff.c_str(), dic.c_str()),
                                                             Hunspell_destroy);
    if (!speller) {
        error = "Hunspell cannot load " + dic;
        return false;
    }
    for (const auto& [text, size] : sizes) {
        if (blocked_.count(text)) continue;
        bool spelled = Hunspell_spell(speller.get(), text.c_str()) != 0;
        // Words Hunspell refuses are kept with the flag off, so lookups still find them and
        // callers can tell them apart.
        words_.push_back({text, size, spelled, abbreviations.count(text) > 0});
    }
    std::stable_sort(words_.begin(), words_.end(), [](const Word& a, const Word& b) { return a.size < b.size; });
    byLength_.assign(longestWord + 1, {});
    auto sorted = [](std::string w) {
        std::sort(w.begin(), w.end());
        return w;
    };
    // Pointers are taken only after the last insertion and the sort, either of which could leave
    // them on the wrong word. Walking in sorted order also puts smaller sizes first in every
    // table.
    for (std::size_t i = 0; i < words_.size(); ++i) {
        index_.emplace(words_[i].text, i);
        byLength_[words_[i].text.size()].push_back(&words_[i]);
        anagrams_[sorted(words_[i].text)].push_back(&words_[i]);
    }
    for (const std::string& b : blocked_)
        if (isPlainWord(b, 3, 16)) blockedWords_.push_back({b, 0, false, false});
    // A separate pass, because adding to the list while pointers into it are held could invalidate
    // them.
    for (const Word& b : blockedWords_) blockedAnagrams_[sorted(b.text)].push_back(&b);
    digest_ = digest.text();
    return true;
}

}  // namespace levelgen
