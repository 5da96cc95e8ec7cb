// AutoplayReport.cpp: the figures of a run and the lines printed of them.
#include "apps/tellosaur/AutoplayReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>

namespace runner {

namespace {

double megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

// The second field of statm is the resident size in pages, and the page size in bytes over 1024
// turns it into kilobytes: 5000 pages of 4096 bytes give 5000 * 4 = 20000. Where the file cannot
// be read the result is 0, and the printed lines show 0.0 MB.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The separator goes in only once there is text before it, so none leads or trails; an empty list
// gives "-" to keep the printed field filled.
std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : separator) + w;
    return text.empty() ? "-" : text;
}

}  // namespace

// Counts one kind of level at a time, story or normal play, so wins in the opening story do not
// use up the number of levels asked for.
int AutoplayReport::levelsWon(bool story) const {
    return static_cast<int>(std::count_if(levels.begin(), levels.end(),
                                          [story](const PlayedLevel& l) { return l.won && l.story == story; }));
}

// The count goes up before the division, so the mean never divides by zero. Frames of 10 ms and
// then 20 ms give a total of 30, a mean of 15 and a worst of 20.
void AutoplayReport::countFrame(double ms) {
    ++frames;
    totalFrameMs_ += ms;
    worstFrameMs = std::max(worstFrameMs, ms);
    meanFrameMs = totalFrameMs_ / static_cast<double>(frames);
}

void printLevel(std::ostream& out, const PlayedLevel& level) {
    out << "autoplay: level " << level.levelIndex << (level.story ? " (opening story)" : "") << " won, words "
        << joined(level.words, " ");
    // Aids and detours are left out when empty, since joined would otherwise print a "-" for them.
    if (!level.aids.empty()) out << ", " << joined(level.aids, " ");
    if (!level.detours.empty()) out << ", detours " << joined(level.detours, " ");
    // Formatting into a buffer gives one decimal without changing the precision of the caller's
    // stream.
    char rss[32];
    std::snprintf(rss, sizeof rss, "%.1f", megabytes(residentKilobytes()));
    // std::endl flushes, so the line of a won level is already out if the process dies later.
    out << ", coins " << level.coins << ", rss " << rss << " MB" << std::endl;
}

void printSummary(std::ostream& out, const AutoplayReport& report, int levelsAsked, bool soak,
                  const std::string& shotsDir, const std::string& scenesDir) {
    if (!report.failure.empty()) out << "autoplay: " << report.failure << std::endl;
    char line[256];
    std::snprintf(line, sizeof line,
                  "autoplay: %d of %d levels won (and %d in the opening story); %ld frames, mean %.3f ms, "
                  "worst %.3f ms; rss %.1f MB",
                  report.levelsWon(false), levelsAsked, report.levelsWon(true), report.frames, report.meanFrameMs,
                  report.worstFrameMs, megabytes(residentKilobytes()));
    out << line << std::endl;
    if (soak) {
        out << "autoplay: detours";
        // The first detour follows a space and the later ones a comma: "detours a 3, b 1".
        const char* separator = " ";
        for (const auto& [name, times] : report.detours) {
            out << separator << name << " " << times;
            separator = ", ";
        }
        out << (report.detours.empty() ? " none" : "") << std::endl;
    }
    if (!report.screenshots.empty())
        out << "autoplay: " << report.screenshots.size() << " screenshots in " << shotsDir << std::endl;
    if (!report.sceneSheets.empty())
        out << "autoplay: " << report.sceneSheets.size() << " story scenes in " << scenesDir << std::endl;
}

}  // namespace runner
