// Script.cpp: parsing the runner's scripts, a line at a time.
#include "apps/tellosaur/Script.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace runner {

namespace {

// Turns script text into commands, one line at a time. ScriptReader::next cuts out a line;
// parseLine drops its comment, splits it into words, picks the kind from the first and checks the
// arguments. A refused line leaves its message in error_, and next hands out nothing more once
// that is set. ScriptReader::check drives the same path to its end and then rewinds, so it belongs
// before the first command is taken.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // strtod stops at the first character it cannot use, so requiring the terminator refuses "5s";
    // isfinite refuses "inf", "nan" and overflows such as "1e999".
    return end && *end == '\0' && std::isfinite(out);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The text after the command word, with surrounding spaces trimmed.
std::string rest(const std::string& line, const std::string& command) {
    // Only whitespace can precede the command word, so the first match is the word itself. Spacing
    // inside the argument survives, which words() would lose.
    std::size_t at = line.find(command);
    std::string tail = at == std::string::npos ? "" : line.substr(at + command.size());
    std::size_t first = tail.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::size_t last = tail.find_last_not_of(" \t\r");
    return tail.substr(first, last - first + 1);
}

// One line of a script: a command, or null with nothing in `error` for a blank or comment line
// and with what is wrong in it otherwise.
std::optional<Command> parseLine(const std::string& line, int number, std::string& error) {
    static const std::map<std::string, Command::Kind> kinds = {
        {"wait", Command::Kind::Wait},
        {"frames", Command::Kind::Frames},
        {"tap", Command::Kind::Tap},
        {"press", Command::Kind::Press},
        {"move", Command::Kind::Move},
        {"release", Command::Kind::Release},
        {"tap-node", Command::Kind::TapNode},
        {"key", Command::Kind::KeyBack},
        {"background", Command::Kind::Background},
        {"foreground", Command::Kind::Foreground},
        {"host", Command::Kind::Host},
        {"dump", Command::Kind::Dump},
        {"settings", Command::Kind::Settings},
        {"screenshot", Command::Kind::Screenshot},
        {"echo", Command::Kind::Echo},
    };
    // A "#" cuts the line wherever it stands, so no selector, file name or echo text can contain
    // one.
    auto hash = line.find('#');
    std::string code = hash == std::string::npos ? line : line.substr(0, hash);
    std::vector<std::string> w = words(code);
    if (w.empty()) return std::nullopt;
    auto fail = [&](const std::string& why) {
        // The message is never empty, which is how next() tells a refused line from a blank one.
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    auto kind = kinds.find(w[0]);
    if (kind == kinds.end()) return fail("unknown command \"" + w[0] + "\"");
    Command command;
    command.kind = kind->second;
    command.line = number;
    switch (command.kind) {
        case Command::Kind::Wait: {
            double s = 0;
            if (w.size() != 2 || !parseNumber(w[1], s) || s < 0 || s > 86400) return fail("wait takes seconds");
            command.seconds = s;
            break;
        }
        case Command::Kind::Frames: {
            double n = 0;
            // Read as a double, so "1e3" is 1000; the range and floor tests make the cast to int
            // exact.
            if (w.size() != 2 || !parseNumber(w[1], n) || n < 0 || n > 1e7 || n != std::floor(n))
                return fail("frames takes a whole number");
            command.count = static_cast<int>(n);
            break;
        }
        case Command::Kind::Tap:
        case Command::Kind::Press:
        case Command::Kind::Move:
        case Command::Kind::Release: {
            double x = 0, y = 0;
            if (w.size() != 3 || !parseNumber(w[1], x) || !parseNumber(w[2], y)) return fail(w[0] + " takes X Y");
            command.x = static_cast<float>(x);
            command.y = static_cast<float>(y);
            break;
        }
        case Command::Kind::KeyBack:
            if (w.size() != 2 || w[1] != "back") return fail("the only key is \"back\"");
            break;
        case Command::Kind::Background:
        case Command::Kind::Foreground:
            if (w.size() != 1) return fail(w[0] + " takes nothing");
            break;
        case Command::Kind::Host:
            // The dot needs text on both sides: "A.b" passes, ".b" and "A." do not.
            if (w.size() < 2 || w[1].find('.') == std::string::npos || w[1].front() == '.' || w[1].back() == '.')
                return fail("host takes CLASS.METHOD and its arguments");
            command.text = w[1];
            command.arguments.assign(w.begin() + 2, w.end());
            break;
        case Command::Kind::TapNode:
        case Command::Kind::Dump:
        case Command::Kind::Settings:
        case Command::Kind::Screenshot:
            // Taken from `code` and not `line`, so a trailing comment stays out of the argument.
            command.text = rest(code, w[0]);
            if (command.text.empty()) return fail(w[0] + " needs an argument");
            break;
        case Command::Kind::Echo:
            // Unlike the commands above, echo may stand alone with an empty text.
            command.text = rest(code, w[0]);
            break;
    }
    return command;
}

}  // namespace

ScriptReader::ScriptReader(std::string text) : text_(std::move(text)) {}

bool ScriptReader::check() {
    while (next()) {
    }
    const bool parsed = error_.empty();
    // error_ is kept, so after a failed check next() returns null at once.
    offset_ = 0;
    line_ = 0;
    return parsed;
}

std::optional<Command> ScriptReader::next() {
    while (error_.empty() && offset_ < text_.size()) {
        std::size_t end = text_.find('\n', offset_);
        if (end == std::string::npos) end = text_.size();
        const std::string line = text_.substr(offset_, end - offset_);
        // Steps over the newline; after a last line without one this is size + 1, which the loop
        // test also takes as the end.
        offset_ = end + 1;
        // Blank and comment lines count too, so numbers match the script as written; they give
        // null without an error and the loop goes on.
        if (std::optional<Command> command = parseLine(line, ++line_, error_)) return command;
    }
    return std::nullopt;
}

}  // namespace runner
