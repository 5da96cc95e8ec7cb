// FuzzInput: what the fuzz targets share — the input as text, split into parts, and a check
// that ends the run loudly when something that must hold for every input does not.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzing {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input cut at its first `count - 1` NUL bytes into `count` parts (missing parts are empty),
// so one input can carry a text, a separator and a replacement.
inline std::vector<std::string> parts(const std::string& input, std::size_t count) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() + 1 < count) {
        std::size_t nul = input.find('\0', start);
        if (nul == std::string::npos) break;
        out.push_back(input.substr(start, nul - start));
        start = nul + 1;
    }
    out.push_back(start <= input.size() ? input.substr(start) : std::string());
    out.resize(count);
    return out;
}

// A property that every input must keep; a broken one is a finding, reported like a crash.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
