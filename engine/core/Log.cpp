// Log.cpp: formatting, printing and capture of log lines.
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/LineFormat.h"

namespace engine {

namespace {
std::mutex logMutex;
LogCapture* innermost = nullptr;
// How many batches the calling thread holds open.
thread_local int openBatches = 0;

// `text` with its control characters written out: "\n", "\r", "\t", "\xNN" for the other
// C0 ones and DEL, "\u00NN" for the C1 ones (as UTF-8). Anything else stays as it is.
std::string escapeControls(std::string_view text) {
    auto isC1 = [&](std::size_t at) {
        return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
               static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else if (isC1(i)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[++i]));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
// Whether `text` holds a byte that escapeControls writes out (below 0x20, DEL, or the 0xC2 that
// starts a C1 control), looked for eight bytes at a time: every line is checked, most of
// them long and plain.
bool holdsControls(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    // A byte of `v` is 0 (or, past the first such byte, may seem so): what each test needs.
    auto hasZeroByte = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, text.data() + at, 8);
        const bool below20 = ((bytes - 0x20 * ones) & ~bytes & highs) != 0;
        if (below20 || hasZeroByte(bytes ^ (0x7F * ones)) || hasZeroByte(bytes ^ (0xC2 * ones))) return true;
    }
    for (; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F || byte == 0xC2) return true;
    }
    return false;
}

}  // namespace

void log(const char* format, ...) {
    // Formatted once into a buffer of a line's usual size, plainly where the format allows;
    // a longer line a second time.
    char line[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = formatPlainly(line, sizeof line, format, copy);
    va_end(copy);
    if (length < 0) {
        va_copy(copy, args);
        length = std::vsnprintf(line, sizeof line, format, copy);
        va_end(copy);
    }
    std::string longer;
    std::string_view text;
    if (length > 0 && static_cast<std::size_t>(length) < sizeof line) {
        text = std::string_view(line, static_cast<std::size_t>(length));
    } else if (length > 0) {
        longer.resize(static_cast<std::size_t>(length));
        std::vsnprintf(longer.data(), longer.size() + 1, format, args);
        text = longer;
    }
    va_end(args);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    logLine(text);
}

void logLine(std::string_view raw) {
    // Most lines hold nothing to write out; those are printed as they are, without a copy.
    const bool plain = !holdsControls(raw);
    std::string escaped;
    if (!plain) escaped = escapeControls(raw);
    const std::string_view text = plain ? raw : std::string_view(escaped);
    std::lock_guard<std::mutex> lock(logMutex);
    bool quiet = false;
    for (LogCapture* c = innermost; c; c = c->outer_) {
        c->lines_.emplace_back(text);
        quiet = quiet || c->quiet_;
    }
    if (!quiet) {
        flockfile(stdout);
        fwrite_unlocked(text.data(), 1, text.size(), stdout);
        putc_unlocked('\n', stdout);
        funlockfile(stdout);
        if (openBatches == 0) std::fflush(stdout);
    }
}

LogBatch::LogBatch() { ++openBatches; }

LogBatch::~LogBatch() {
    if (--openBatches > 0) return;
    std::lock_guard<std::mutex> lock(logMutex);
    std::fflush(stdout);
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex);
    outer_ = innermost;
    innermost = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex);
    innermost = outer_;
}

bool LogCapture::contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool LogCapture::mentions(const std::string& part) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace engine
