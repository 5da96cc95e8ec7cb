// RunnerFiles: the files the runner reads from its command line and the files its script
// commands write. It reads regular files of a bounded size only (a FIFO would block the start,
// /dev/zero would never end) and says why it refuses one; a write that fails says why too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace runner {

// The largest file --host, --deploy and --script take, and how the refusal says it.
inline constexpr std::size_t inputFileLimit = std::size_t{1} << 20;
inline constexpr const char* inputFileLimitText = "1 MiB";

// The whole file; null (with `why`) when it is not a regular file, is larger than the limit or
// cannot be read. It never blocks on what it opens.
std::optional<std::string> readInputFile(const std::string& path, std::string& why);

// Writes `bytes` to `path`, creating its folders; false (with `why`) when any of it fails. A
// regular file left half written is removed.
bool writeOutputFile(const std::string& path, const std::string& bytes, std::string& why);

}  // namespace runner
