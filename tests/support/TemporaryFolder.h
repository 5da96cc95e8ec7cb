// TemporaryFolder: a fresh folder under the system's temporary directory for one test, removed
// with everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace engine::testing {

class TemporaryFolder {
public:
    // `prefix` starts the folder's name, so that a folder left behind says which tests made it.
    // Throws when no folder can be made: a test cannot run without it.
    explicit TemporaryFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "no temporary folder " + pattern);
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // `relative` below the folder.
    std::string at(const std::string& relative) const { return path_ + "/" + relative; }

    // Every regular file below, relative and sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_))
            if (entry.is_regular_file())
                found.push_back(std::filesystem::relative(entry.path(), path_).generic_string());
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::string path_;
};

}  // namespace engine::testing
