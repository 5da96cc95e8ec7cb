// levelgen: builds the level database "Glyphtale.sqlite" from Debian's word lists, checks a
// database against the generator's rules, or lists its final words for a person to review.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/levelgen/LevelGenerator.h"

namespace {

void usage() {
    std::cerr << "usage: levelgen --out FILE [--seed N] [--levels N] [--after FILE] [word list options]\n"
                 "       levelgen --check FILE [--after FILE] [word list options]\n"
                 "       levelgen --words FILE\n"
                 "  --after FILE   the pack an earlier release shipped: players keep its rows, so the rows\n"
                 "                 beyond them repeat none of its final words or letter sets\n"
                 "  word list options: --scowl DIR, --hunspell FILE (.dic, its .aff beside it), --blocklist FILE\n";
}

// Passed to the generator as its progress callback. Each call starts with a carriage return, so
// the bar is redrawn over itself on one terminal line; when stderr is redirected to a file or pipe
// nothing is drawn, which keeps logs free of partial lines.
void progressBar(int done, int total) {
    if (!isatty(STDERR_FILENO)) return;
    const int width = 40;
    // A total of zero counts as a full bar, which also avoids dividing by zero. Integer division
    // rounds down: 25 of 200 gives 25 * 40 / 200 = 5 marks.
    int filled = total > 0 ? done * width / total : width;
    // The precision in "%.*s" cuts the 40-mark string to the filled part, and "%*s" pads an empty
    // string to the remaining width, so the closing bracket stays in place. The mark string must
    // be at least as long as the width.
    std::fprintf(stderr, "\r[%.*s%*s] %d/%d", filled, "########################################", width - filled, "",
                 done, total);
    if (done >= total) std::fputc('\n', stderr);
}

// Scans dpkg's status file, where each package's record opens with its name and gives the version
// further down. If the file cannot be opened the loop never runs and the result is "unknown", so a
// system without dpkg can still build a database.
std::string packageVersion(const std::string& package) {
    std::ifstream status("/var/lib/dpkg/status");
    std::string line;
    bool inPackage = false;
    while (std::getline(status, line)) {
        // Each "Package: " line switches the flag on or off, so a version is taken only from the
        // wanted record. The whole name must match: "scowl" does not match a longer name that
        // begins with it. Both prefixes are nine characters long, hence substr(9).
        if (line.rfind("Package: ", 0) == 0) inPackage = line.substr(9) == package;
        if (inPackage && line.rfind("Version: ", 0) == 0) return line.substr(9);
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    levelgen::WordListOptions listOptions;
    // The default blocklist path is fixed at build time by a macro. It is set before the arguments
    // are read so that --blocklist can replace it.
    listOptions.blocklistFile = TELLO_LEVELGEN_BLOCKLIST;
    levelgen::GeneratorOptions options;
    std::string out, check, wordsOf, after;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current option and advances the loop's own index, so the
        // loop does not then read that value as an option. When nothing follows, the program exits
        // with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (arg == "--out")
                out = value();
            else if (arg == "--check")
                check = value();
            else if (arg == "--words")
                wordsOf = value();
            else if (arg == "--after")
                after = value();
            else if (arg == "--seed")
                options.seed = static_cast<unsigned>(std::stoul(value()));
            else if (arg == "--levels")
                options.levels = std::stoi(value());
            else if (arg == "--scowl")
                listOptions.scowlDirectory = value();
            else if (arg == "--hunspell")
                listOptions.hunspellDictionary = value();
            else if (arg == "--blocklist")
                listOptions.blocklistFile = value();
            else {
                usage();
                return 2;
            }
        } catch (const std::exception&) {
            // Reached when std::stoul or std::stoi throws, for text that does not start with a
            // number or a number out of range.
            std::cerr << "levelgen: " << arg << " needs a number\n";
            return 2;
        }
    }

    // Listing needs only the database, so it comes before the word lists are loaded and works
    // without them installed. It also takes precedence over --check and --out.
    if (!wordsOf.empty()) {
        std::vector<levelgen::Level> levels;
        std::string error;
        if (!levelgen::readDatabase(wordsOf, levels, error)) {
            std::cerr << "levelgen: " << error << "\n";
            return 1;
        }
        for (std::size_t i = 0; i < levels.size(); ++i) std::cout << i + 1 << ' ' << levels[i].finalWord << '\n';
        return 0;
    }
    // Status 2 marks a wrong command line; status 1 marks a failed run or a database with
    // problems.
    if (out.empty() && check.empty()) {
        usage();
        return 2;
    }

    levelgen::WordList words;
    std::string error;
    if (!words.load(listOptions, error)) {
        std::cerr << "levelgen: " << error << "\n";
        return 1;
    }
    // Stays empty without --after. Both checking and generating use it, so it is read before the
    // two paths part.
    std::vector<levelgen::Level> shippedBefore;
    if (!after.empty() && !levelgen::readDatabase(after, shippedBefore, error)) {
        std::cerr << "levelgen: " << after << ": " << error << "\n";
        return 1;
    }

    // When both --check and --out are given, only the check runs and nothing is written.
    if (!check.empty()) {
        std::vector<levelgen::Level> levels;
        if (!levelgen::readDatabase(check, levels, error)) {
            std::cerr << "levelgen: " << check << ": " << error << "\n";
            return 1;
        }
        levelgen::CheckReport report = levelgen::checkLevels(levels, words, options, shippedBefore);
        for (const std::string& line : report.summary) std::cout << line << '\n';
        for (const std::string& p : report.problems) std::cout << p << '\n';
        std::cout << check << ": " << levels.size() << " levels, " << report.problems.size() << " problems\n";
        return report.problems.empty() ? 0 : 1;
    }

    levelgen::LevelGenerator generator(words, options, shippedBefore);
    std::vector<levelgen::Level> levels = generator.generate(progressBar);
    // A short result ends the run before writeDatabase, so an incomplete set of levels never
    // reaches the output file.
    if (static_cast<int>(levels.size()) < options.levels) {
        std::cerr << "levelgen: only " << levels.size() << " levels could be made\n";
        return 1;
    }
    // Records what the levels were made from: the seed, the package versions and the digest of the
    // words read.
    std::map<std::string, std::string> meta = {
        {"generator", levelgen::generatorVersion},
        {"seed", std::to_string(options.seed)},
        {"wordLists", "scowl " + packageVersion("scowl") + ", hunspell-en-us " + packageVersion("hunspell-en-us")},
        {"wordListDigest", words.digest()},
    };
    if (!levelgen::writeDatabase(out, levels, meta, error)) {
        std::cerr << "levelgen: " << error << "\n";
        return 1;
    }
    // Applies the same rules as --check to the levels just generated, held in memory rather than
    // read back. The database is already written by now, so problems are reported and set the exit
    // status but leave the file in place.
    std::vector<std::string> problems = levelgen::checkLevels(levels, words, options, shippedBefore).problems;
    for (const std::string& p : problems) std::cerr << "levelgen: " << p << '\n';
    std::cerr << "levelgen: " << levels.size() << " levels written to " << out << "\n";
    return problems.empty() ? 0 : 1;
}
