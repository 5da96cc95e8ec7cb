// FileSystem.cpp: asset lookup, whole-file reads and atomic writes.
#include "engine/services/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileFaults.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The folder as a whole path ending in "/": one given relative to the working directory is
// taken from it now, so a path made from it is never searched (nor prefixed) a second time.
std::string wholeFolder(const std::string& dir) {
    if (dir.empty()) return dir;
    std::error_code error;
    fs::path whole = fs::absolute(dir, error);
    std::string path = (error ? fs::path(dir) : whole.lexically_normal()).string();
    if (path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

FileSystem::FileSystem(const std::vector<std::string>& assetRoots, const std::string& writableDirectory)
    : writable_(wholeFolder(writableDirectory)) {
    for (const std::string& root : assetRoots) assetRoots_.push_back(wholeFolder(root));
    if (!writable_.empty()) createDirectory(writable_);
}

std::string FileSystem::fullPath(const std::string& path) const {
    if (path.empty()) return {};
    if (path.front() == '/') return isRegularFile(path) ? path : std::string{};
    {
        std::lock_guard<std::mutex> lock(foundMutex_);
        auto known = foundInAssets_.find(path);
        if (known != foundInAssets_.end()) return known->second;
    }
    for (const std::string& root : assetRoots_) {
        std::string candidate = root + path;
        if (isRegularFile(candidate)) {
            std::lock_guard<std::mutex> lock(foundMutex_);
            foundInAssets_.emplace(path, candidate);
            return candidate;
        }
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

namespace {
// Reads from `fd` into `to` until `room` bytes are in or the file ends; how many came, with
// `failed` set when a read went wrong.
std::size_t readUpTo(int fd, std::uint8_t* to, std::size_t room, bool& failed) {
    std::size_t got = 0;
    while (got < room) {
        ssize_t n = ::read(fd, to + got, room - got);
        if (n < 0 && errno == EINTR) continue;
        failed = n < 0;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}
}  // namespace

std::optional<Bytes> readWholeFile(const std::string& path) {
    // Read in one go into room for the size the file has (and a byte more, to see its end),
    // not streamed byte by byte: pictures and databases are read this way at every start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes data(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1);
    std::size_t got = 0;
    bool failed = false;
    for (;;) {
        got += readUpTo(fd, data.data() + got, data.size() - got, failed);
        if (failed || got < data.size()) break;
        data.resize(data.size() * 2);  // a file that grew meanwhile is read to its end all the same
    }
    ::close(fd);
    if (failed) return std::nullopt;
    data.resize(got);
    return data;
}

std::optional<Bytes> readFileStart(const std::string& path, std::size_t bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Bytes data(bytes);
    bool failed = false;
    data.resize(readUpTo(fd, data.data(), bytes, failed));
    ::close(fd);
    return data;
}

std::optional<std::string> readWholeText(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<Bytes> readFileOrAsset(const std::string& path) {
    if (Runtime::exists())
        if (const FileSystem* files = Runtime::current().files()) return files->readBytes(path);
    return readWholeFile(path);
}

std::optional<Bytes> FileSystem::readBytes(const std::string& path) const {
    std::string full = fullPath(path);
    if (full.empty()) return std::nullopt;
    return readWholeFile(full);
}

std::optional<std::string> FileSystem::readText(const std::string& path) const {
    std::string full = fullPath(path);
    if (full.empty()) return std::nullopt;
    return readWholeText(full);
}

bool FileSystem::writeAtomically(const std::string& target, const Bytes& data) const {
    return writeThroughTemporary(target, data, true);
}

bool FileSystem::writeReplacing(const std::string& target, const Bytes& data) const {
    return writeThroughTemporary(target, data, false);
}

bool FileSystem::writeThroughTemporary(const std::string& target, const Bytes& data, bool sync) const {
    // A name of its own for each write, so two writers of one target never share a file.
    std::string temporary;
    int fd = createTemporaryBeside(target, temporary);
    if (fd < 0) {
        log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n =
            fileStepFails(FileStep::Write, target) ? -1 : ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    bool synced = !sync || (!fileStepFails(FileStep::Sync, target) && ::fsync(fd) == 0);
    if (!synced) {
        log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // Renamed while still open: its lock tells other writers it is not abandoned.
    if (fileStepFails(FileStep::Rename, target) || ::rename(temporary.c_str(), target.c_str()) != 0) {
        log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        log("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileSystem::writeAtomically(const std::string& target, const std::string& text) const {
    return writeAtomically(target, Bytes(text.begin(), text.end()));
}

namespace {
constexpr const char* temporaryMark = ".tmp-";
constexpr std::size_t temporaryTail = 6;  // the letters mkostemp puts in place of "XXXXXX"

// Removes the temporaries of `target` that no writer holds: left by one that died mid-write.
// SQLite's companions of such a file go with it, and those whose file is gone.
void removeAbandonedTemporaries(const std::string& target) {
    const fs::path folder = fs::path(target).parent_path();
    const std::string prefix = fs::path(target).filename().string() + temporaryMark;
    std::error_code error;
    std::vector<std::string> abandoned;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < prefix.size() + temporaryTail || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string own = (folder / name.substr(0, prefix.size() + temporaryTail)).string();
        if (name.size() > prefix.size() + temporaryTail) {
            // A companion: abandoned once its file is gone.
            if (!fs::exists(fs::symlink_status(own, error))) abandoned.push_back(entry.path().string());
            continue;
        }
        // A link of that name is no writer's file; a file is held locked by its writer.
        int fd = ::open(own.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ELOOP) abandoned.push_back(own);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            for (const char* suffix : {"", "-journal", "-wal", "-shm"}) abandoned.push_back(own + suffix);
        ::close(fd);
    }
    for (const std::string& path : abandoned) ::unlink(path.c_str());
}
}  // namespace

int createTemporaryBeside(const std::string& target, std::string& path) {
    // One writer at a time clears away abandoned temporaries and makes its own, under the
    // folder's lock, so that none is taken for abandoned between its making and its own lock.
    std::string folder = fs::path(target).parent_path().string();
    int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0 && ::flock(folderFd, LOCK_EX) == 0) removeAbandonedTemporaries(target);
    path = target + temporaryMark + std::string(temporaryTail, 'X');
    // mkostemp creates with O_CREAT | O_EXCL, which fails on any name that exists, a link too.
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    int failure = errno;
    if (fd >= 0) {
        ::fchmod(fd, 0644);
        // Held while the file is open (a new file: never waits).
        ::flock(fd, LOCK_EX);
    }
    if (folderFd >= 0) ::close(folderFd);
    errno = failure;
    return fd;
}

bool makeFoldersInside(const std::string& directory, const std::string& relativeFile) {
    std::string folder = directory;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    for (std::size_t start = 0, slash; (slash = relativeFile.find('/', start)) != std::string::npos;
         start = slash + 1) {
        folder += relativeFile.substr(start, slash - start);
        // mkdir never follows a link of that name; lstat then tells a link from a folder.
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        folder += '/';
    }
    return true;
}

bool isLinkedDatabase(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        struct stat st {};
        if (::lstat((path + suffix).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

std::string moveAside(const std::string& path, long long stamp) {
    auto taken = [](const std::string& name) {
        struct stat st {};
        return ::lstat(name.c_str(), &st) == 0;
    };
    std::string base = path + ".broken-" + std::to_string(stamp);
    std::string aside = base;
    for (int n = 2; taken(aside) || taken(aside + "-journal") || taken(aside + "-wal"); ++n)
        aside = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0) return {};
    for (const char* suffix : {"-journal", "-wal"}) {
        std::string companion = path + suffix;
        if (taken(companion) && ::rename(companion.c_str(), (aside + suffix).c_str()) != 0) ::unlink(companion.c_str());
    }
    ::unlink((path + "-shm").c_str());
    return aside;
}

bool FileSystem::createDirectory(const std::string& path) const {
    std::error_code error;
    fs::create_directories(path, error);
    return fs::is_directory(path, error);
}

}  // namespace engine
