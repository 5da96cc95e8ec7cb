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

struct ParsedScript {
    std::vector<Command> commands;
    // Empty when the whole script parsed; else "line N: what is wrong".
    std::string error;
};

ParsedScript parseScript(const std::string& text);

}  // namespace runner
