// Log: the diagnostic lines of the game, printf-style, one line each on standard output.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Formats and prints one line; a line end is added unless the text already ends with one.
// Every control character in the line (from the arguments: URLs, files, servers, the host) is
// printed escaped, so that no outside text can start a line of its own or steer a terminal.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints `text` as one line, escaped the same way (a NUL in it too).
void logLine(std::string_view text);

// While alive, the lines this thread logs are written out without flushing each one; the last
// batch to end flushes them all. A frame holds one, so that a frame logging a few thousand lines
// (a level list built) costs a few writes, not one each. Lines of other threads, or logged
// outside a batch, are flushed at once, as are those before any batch starts.
class LogBatch {
public:
    LogBatch();
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;
};

// While alive, every line also goes to `lines` (without its line end); nests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const;
    // Whether some captured line contains `part`.
    bool mentions(const std::string& part) const;
    void clear() { lines_.clear(); }
    // When true, captured lines are not printed (keeps test output readable).
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    friend void logLine(std::string_view);
    std::vector<std::string> lines_;
    bool quiet_ = true;
    LogCapture* outer_ = nullptr;
};

}  // namespace engine
