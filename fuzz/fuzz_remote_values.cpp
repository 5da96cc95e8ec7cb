// fuzz_remote_values: texts of the remote configuration as the host may deliver them — the
// leading-number reader against the C library's, and the ad search order built from them.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzRuntime.h"
#include "game/app/GameApplication.h"
#include "game/services/TagManager.h"

namespace {

std::optional<int> modelLeadingInt(const std::string& text) {
    std::string upToNul = text.substr(0, text.find('\0'));
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(upToNul.c_str(), &end, 10);
    if (end == upToNul.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
    // strtoll also reads a sign after the white space, and nothing more: the same rules.
    return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::FuzzRuntime::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    std::vector<std::string> in = fuzzing::parts(fuzzing::text(data, size), 2);
    require(TagManager::parseLeadingInt(in[0]) == modelLeadingInt(in[0]), "parseLeadingInt differs from strtoll");

    fuzzing::TableHost& host = *fuzzing::FuzzRuntime::shared().host;
    host.remote["adSearchOrder2"] = in[0];
    host.remote["adShowSchudleTime"] = in[1];
    std::vector<int> order = TagManager::getAdSearchOrder();
    std::vector<int> expected;
    for (const std::string& piece : GameApplication::componentsSeparatedByString(in[0], ","))
        if (auto code = modelLeadingInt(piece)) expected.push_back(*code);
    if (expected.empty()) expected = {401, 301};
    require(order == expected, "the search order is not the numbers of the remote text, or the built-in one");
    require(TagManager::getAdShowSchudleTime() == modelLeadingInt(in[1]).value_or(10), "a remote number misread");
    return 0;
}
