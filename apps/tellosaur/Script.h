// Script: the runner's script language, one command a line ("#" starts a comment):
//   wait S · frames N · tap X Y · press X Y · move X Y · release X Y · tap-node SELECTOR ·
//   key back · background · foreground · host CLASS.METHOD ARG… · dump FILE · settings FILE ·
//   screenshot FILE · echo TEXT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace runner {

struct Command {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Press,
        Move,
        Release,
        TapNode,
        KeyBack,
        Background,
        Foreground,
        Host,
        Dump,
        Settings,
        Screenshot,
        Echo,
    };
    Kind kind = Kind::Echo;
    int line = 0;
    double seconds = 0;
    int count = 0;
    float x = 0, y = 0;
    // The selector, file, echo text, or the host's CLASS.METHOD.
    std::string text;
    // Host arguments as written.
    std::vector<std::string> arguments;
};

// Hands out a script's commands one at a time as they run, so that a long script costs its
// text and the command at hand, never a list of every command.
class ScriptReader {
public:
    explicit ScriptReader(std::string text = {});

    // Parses every line once and keeps none of them, so that a script that cannot run is refused
    // before anything runs; the reader starts from the first line again. False (with `error()`)
    // at the first line that does not parse.
    bool check();
    // The next command; null at the end, or at a line that does not parse (with `error()`).
    std::optional<Command> next();
    // Empty while every line read so far parsed; else "line N: what is wrong".
    const std::string& error() const { return error_; }

private:
    std::string text_;
    std::size_t offset_ = 0;
    int line_ = 0;
    std::string error_;
};

}  // namespace runner
