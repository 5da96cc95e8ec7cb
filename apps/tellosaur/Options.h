// Options: the runner's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Geometry.h"

namespace runner {

struct Options {
    bool headless = false;
    engine::Size window{720, 1280};
    // Insets in pixels: left, bottom, right, top.
    float insets[4] = {0, 0, 0, 0};
    std::string assets;
    std::string data;
    std::string host;
    std::string hostLog;
    std::string deploy;
    std::string script;
    std::optional<std::uint64_t> seed;
    // Levels of normal play that autoplay wins (it implies --headless); 0: no autoplay.
    int autoplay = 0;
    // Autoplay also takes a restless player's detours (taps, panels, the background).
    bool soak = false;
    // Where autoplay saves a screenshot of every screen it passes through; empty: none.
    std::string shots;
    // Where autoplay saves each story scene it plays as a sheet of its moments; empty: none.
    std::string scenes;
    // The screenshots' size; zero: the window's.
    engine::Size shotSize{0, 0};
    // Prints "first frame drawn" on standard error once the first frame is drawn (headless, the
    // first frame is drawn for it at the window's size), for timing a start from outside.
    bool markFirstFrame = false;
    bool help = false;
};

// Null (with `error`) when the command line cannot be run.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error);
// The options and the script language, for --help.
const char* usageText();

}  // namespace runner
