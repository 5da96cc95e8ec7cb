// fuzz_script: the runner's scripts as anyone may write them: a script checks whole, or is
// refused with the line it failed on (and read as it runs, stops at that line with the same
// refusal), and every command it hands out carries usable values.
#include <cmath>
#include <optional>
#include <string>

#include "apps/tellosaur/Script.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    using Kind = runner::Command::Kind;
    runner::ScriptReader script(fuzzing::text(data, size));
    const bool checked = script.check();
    const std::string refusal = script.error();
    require(checked == refusal.empty(), "a check that failed without saying why");
    require(checked || refusal.rfind("line ", 0) == 0, "a refusal does not name its line");
    int previousLine = 0;
    while (std::optional<runner::Command> command = script.next()) {
        const runner::Command& c = *command;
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
    require(script.error() == refusal, "read as it runs, the script stops elsewhere than its check");
    return 0;
}
