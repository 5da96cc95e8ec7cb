// Options.cpp: reading the command line.
#include "apps/tellosaur/Options.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace runner {

namespace {

// The fourth conversion is a trap for trailing text: "720x1280" fills three fields and passes,
// "720x1280p" fills four and "720x" only two, so both are refused. The separator is read as a
// character because either case of x is accepted. `out` is written only after every check has
// passed, so a refused text leaves the caller's size as it was.
bool parseSize(const std::string& text, engine::Size& out) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    // Both ends are allowed: 64x64 and 8192x8192 pass, 63x100 does not. Whole numbers in this
    // range are exact as floats, so the conversion below loses nothing.
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

// The order is left, bottom, right, top, the same as `Options::insets`. As with sizes, an extra
// trailing character would be a fifth field and fails the count, so exactly four numbers must make
// up the whole text.
bool parseInsets(const std::string& text, float out[4]) {
    float v[4];
    char extra = 0;
    if (std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &extra) != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (v[i] < 0 || v[i] > 4096) return false;
        // Each value is copied as soon as it passes, so a refusal at the third number leaves the
        // first two already in `out`. The caller drops its options on false, so the mixture goes
        // no further.
        out[i] = v[i];
    }
    return true;
}

}  // namespace

// The text is typed by hand, not built from the parser. A new option, a changed default such as
// 720x1280, or a new `inputFileLimit` has to be repeated here.
const char* usageText() {
    return "usage: tellosaur [options]\n"
           "  --headless            no window: virtual clock, ends when the script ends\n"
           "  --window WxH          frame size in pixels (default 720x1280)\n"
           "  --safe-area L,B,R,T   safe-area insets in pixels (default 0,0,0,0)\n"
           "  --assets DIR          the asset pack\n"
           "  --data DIR            the writable directory (settings, database copies, downloads)\n"
           "  --host FILE           desktop host settings (JSON)\n"
           "  --host-log FILE       every host call and callback, one JSON object a line\n"
           "  --deploy FILE         deployment settings overriding the shipped ones\n"
           "  --script FILE         commands to run, one a line, read as they run\n"
           "                        (--host, --deploy and --script take regular files of at most 1 MiB)\n"
           "  --seed N              seeds every random source\n"
           "  --autoplay N          plays the opening story when due, then N levels, by itself (headless);\n"
           "                        one line a level and a summary; exit code 3 when a level is not won\n"
           "  --soak                autoplay also taps stray points and tiles in and out, uses bombs, opens and\n"
           "                        closes the pause and quit panels, goes to the background and back\n"
           "  --shots DIR           autoplay saves a screenshot of every screen it passes through (it\n"
           "                        also visits the pause panel, the level selection and the home screen)\n"
           "  --shot-size WxH       the screenshots' size (default the window's)\n"
           "  --mark-first-frame    prints \"first frame drawn\" on standard error once the first frame\n"
           "                        is drawn (headless, it is drawn for this at the window's size)\n"
           "  --scenes DIR          autoplay saves each story scene it plays as one sheet of moments,\n"
           "                        scene-NNN.png: every half second from the win until the day-completed\n"
           "                        sign, then a second after the continue button (at the screenshots' size)\n"
           "  --help                this text\n"
           "script commands (\"#\" starts a comment):\n"
           "  wait S · frames N · tap X Y · press X Y · move X Y · release X Y\n"
           "  tap-node SELECTOR     taps the centre of what the first match on screen draws:\n"
           "                        class= name= tag= image= text= index=N (counted among those on screen)\n"
           "  key back · background · foreground\n"
           "  host CLASS.METHOD ARG…  the host calls that native entry point\n"
           "  dump FILE · settings FILE · screenshot FILE · echo TEXT\n"
           "exit codes: 0 the run ended well; 1 set-up failed or a command could not write its file;\n"
           "  2 the script or a command failed; 3 autoplay did not win a level\n";
}

// One pass from left to right that stops at the first mistake. An option given twice keeps its
// last value. Checks that compare options wait until the loop is over, so the order on the command
// line doesn't matter to them.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the following argument and moves `i` past it, so the loop doesn't read the value
        // as an option. Whatever follows is taken, even text starting with dashes: "--data
        // --headless" names a folder "--headless". The error is set here, so callers just return
        // null.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a later unknown option still makes the whole command
            // line fail.
            options.help = true;
        } else if (arg == "--window") {
            if (!value(text)) return std::nullopt;
            if (!parseSize(text, options.window)) {
                error = "--window takes WxH, for example 720x1280";
                return std::nullopt;
            }
        } else if (arg == "--safe-area") {
            if (!value(text)) return std::nullopt;
            if (!parseInsets(text, options.insets)) {
                error = "--safe-area takes L,B,R,T in pixels";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            if (!value(text)) return std::nullopt;
            char* end = nullptr;
            unsigned long long seed = std::strtoull(text.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps the number round, so "-1" would become a
            // huge seed without the last test. The empty test is needed because an empty text also
            // leaves `end` on a terminator.
            if (text.empty() || *end != '\0' || text[0] == '-') {
                error = "--seed takes a whole number";
                return std::nullopt;
            }
            // The seed is optional rather than zero by default, so "--seed 0" stays distinct from
            // no seed at all.
            options.seed = seed;
        } else if (arg == "--autoplay") {
            if (!value(text)) return std::nullopt;
            char* end = nullptr;
            long levels = std::strtol(text.c_str(), &end, 10);
            // A number too big for long comes back as the largest long, which the upper bound
            // refuses as well. The bound also keeps the cast to int exact.
            if (text.empty() || *end != '\0' || levels < 1 || levels > 1000000) {
                error = "--autoplay takes a number of levels from 1";
                return std::nullopt;
            }
            options.autoplay = static_cast<int>(levels);
            options.headless = true;
        } else if (arg == "--soak") {
            options.soak = true;
        } else if (arg == "--mark-first-frame") {
            options.markFirstFrame = true;
        } else if (arg == "--shot-size") {
            if (!value(text)) return std::nullopt;
            // An accepted side is at least 64, so a width above zero is later enough to tell that
            // this option was given.
            if (!parseSize(text, options.shotSize)) {
                error = "--shot-size takes WxH, for example 360x640";
                return std::nullopt;
            }
        } else if (arg == "--shots") {
            if (!value(text)) return std::nullopt;
            options.shots = text;
        } else if (arg == "--scenes") {
            if (!value(text)) return std::nullopt;
            options.scenes = text;
        } else if (arg == "--assets" || arg == "--data" || arg == "--host" || arg == "--host-log" ||
                   arg == "--deploy" || arg == "--script") {
            // These six share one fetch of the value, and `arg` then matches exactly one of the
            // tests below. A new path option needs its name both in the condition above and in an
            // assignment here. An empty value is stored as it is and counts as not given wherever
            // the runner tests for an empty path.
            if (!value(text)) return std::nullopt;
            if (arg == "--assets") options.assets = text;
            if (arg == "--data") options.data = text;
            if (arg == "--host") options.host = text;
            if (arg == "--host-log") options.hostLog = text;
            if (arg == "--deploy") options.deploy = text;
            if (arg == "--script") options.script = text;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    float w = options.window.width, h = options.window.height;
    // Indexes 0 and 2 are the horizontal insets, 1 and 3 the vertical ones. On a 720 wide window,
    // 360 and 360 are refused while 360 and 359 leave one pixel and pass. It is checked here
    // because --window may come after --safe-area.
    if (options.insets[0] + options.insets[2] >= w || options.insets[1] + options.insets[3] >= h) {
        error = "the safe area leaves nothing of the window";
        return std::nullopt;
    }
    // Zero means --autoplay was not given, since the parser refuses counts below 1.
    if ((!options.shots.empty() || !options.scenes.empty() || options.shotSize.width > 0 || options.soak) &&
        options.autoplay == 0) {
        error = "--shots, --scenes, --shot-size and --soak go with --autoplay";
        return std::nullopt;
    }
    return options;
}

}  // namespace runner
