// AutoplayReport: what an autoplay run played — each level with its words, aids and detours,
// the screenshots, the frame times, why it stopped — and the lines it prints of it.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace runner {

struct PlayedLevel {
    int levelIndex = 0;
    // Played inside the opening story.
    bool story = false;
    // In the order formed; the last one won the level.
    std::vector<std::string> words;
    // "hint", "shuffle", "bomb", in the order used.
    std::vector<std::string> aids;
    // A soak's detours, in the order taken.
    std::vector<std::string> detours;
    int coins = 0;
    bool won = false;
};

struct AutoplayReport {
    std::vector<PlayedLevel> levels;
    // File names, in the order taken.
    std::vector<std::string> screenshots;
    // The story scenes' sheets, file names in the order played.
    std::vector<std::string> sceneSheets;
    long frames = 0;
    double meanFrameMs = 0;
    double worstFrameMs = 0;
    // How often each detour was taken, over the run (the home screen's too).
    std::map<std::string, int> detours;
    // Empty when every level asked for was won; else why the run stopped.
    std::string failure;

    int levelsWon(bool story) const;
    // Counts one frame that took `ms` milliseconds into the figures.
    void countFrame(double ms);

private:
    double totalFrameMs_ = 0;
};

// One line for a level won: its words, aids, detours, the coins shown and the resident size.
void printLevel(std::ostream& out, const PlayedLevel& level);
// Why the run stopped (when it did), the summary with the frame times and the resident size,
// a soak's detour counts, and where the screenshots and the scenes' sheets went.
void printSummary(std::ostream& out, const AutoplayReport& report, int levelsAsked, bool soak,
                  const std::string& shotsDir, const std::string& scenesDir);

}  // namespace runner
