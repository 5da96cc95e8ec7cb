// Log.cpp: formatting, printing and capture of log lines.
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex logMutex;
LogCapture* innermost = nullptr;
}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    if (!text.empty() && text.back() == '\n') text.pop_back();

    std::lock_guard<std::mutex> lock(logMutex);
    bool quiet = false;
    for (LogCapture* c = innermost; c; c = c->outer_) {
        c->lines_.push_back(text);
        quiet = quiet || c->quiet_;
    }
    if (!quiet) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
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
