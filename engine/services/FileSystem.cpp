// FileSystem.cpp: asset lookup, whole-file reads and atomic writes.
#include "engine/services/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

FileSystem::FileSystem(std::vector<std::string> assetRoots, std::string writableDirectory)
    : writable_(withSlash(std::move(writableDirectory))) {
    for (std::string& root : assetRoots) assetRoots_.push_back(withSlash(std::move(root)));
    if (!writable_.empty()) createDirectory(writable_);
}

std::string FileSystem::fullPath(const std::string& path) const {
    if (path.empty()) return {};
    if (path.front() == '/') return isRegularFile(path) ? path : std::string{};
    for (const std::string& root : assetRoots_) {
        std::string candidate = root + path;
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = writable_ + path;
    if (!writable_.empty() && isRegularFile(candidate)) return candidate;
    return {};
}

bool FileSystem::exists(const std::string& path) const { return !fullPath(path).empty(); }

std::string FileSystem::assetRelative(const std::string& path) const {
    for (const std::string& root : assetRoots_) {
        if (path.rfind(root, 0) == 0) return path.substr(root.size());
    }
    if (!writable_.empty() && path.rfind(writable_, 0) == 0) return path.substr(writable_.size());
    return path;
}

std::optional<Bytes> FileSystem::readBytes(const std::string& path) const {
    std::string full = fullPath(path);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

std::optional<std::string> FileSystem::readText(const std::string& path) const {
    auto bytes = readBytes(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileSystem::writeAtomically(const std::string& target, const Bytes& data) const {
    // A name of its own for each write, so two writers of one target never share a file.
    std::string temporary = target + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) ::fchmod(fd, 0644);
    if (fd < 0) {
        log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool FileSystem::writeAtomically(const std::string& target, const std::string& text) const {
    return writeAtomically(target, Bytes(text.begin(), text.end()));
}

bool FileSystem::createDirectory(const std::string& path) const {
    std::error_code error;
    fs::create_directories(path, error);
    return fs::is_directory(path, error);
}

}  // namespace engine
