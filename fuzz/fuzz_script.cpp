// fuzz_script: the runner's scripts as anyone may write them: a script parses whole, or is
// refused with the line it failed on, and every command it keeps carries usable values.
#include <cmath>
#include <string>

#include "apps/tellosaur/Script.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    using Kind = runner::Command::Kind;
    runner::ParsedScript script = runner::parseScript(fuzzing::text(data, size));
    if (!script.error.empty()) {
        require(script.commands.empty(), "a refused script kept commands");
        require(script.error.rfind("line ", 0) == 0, "a refusal does not name its line");
        return 0;
    }
    int previousLine = 0;
    for (const runner::Command& c : script.commands) {
        require(c.line > previousLine, "commands out of line order");
        previousLine = c.line;
        switch (c.kind) {
            case Kind::Wait:
                require(c.seconds >= 0 && c.seconds <= 86400, "a wait out of range");
                break;
            case Kind::Frames:
                require(c.count >= 0 && c.count <= 10'000'000, "a frame count out of range");
                break;
            case Kind::Tap:
            case Kind::Press:
            case Kind::Move:
            case Kind::Release:
                require(!std::isnan(c.x) && !std::isnan(c.y), "a point that is no number");
                break;
            case Kind::Host: {
                std::size_t dot = c.text.find('.');
                require(dot != std::string::npos && dot > 0 && c.text.back() != '.',
                        "a host call without CLASS.METHOD");
                break;
            }
            case Kind::TapNode:
            case Kind::Dump:
            case Kind::Settings:
            case Kind::Screenshot:
                require(!c.text.empty(), "a command without its argument");
                break;
            default:
                break;
        }
    }
    return 0;
}
