// Files: the whole of a file, as text or as bytes, for the tests that check what was written.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Value.h"
#include "engine/services/FileSystem.h"

namespace engine::testing {

// Empty when the file cannot be read.
inline std::string readText(const std::filesystem::path& path) { return readWholeText(path.string()).value_or(""); }

inline Bytes readBytes(const std::filesystem::path& path) { return readWholeFile(path.string()).value_or(Bytes{}); }

}  // namespace engine::testing
