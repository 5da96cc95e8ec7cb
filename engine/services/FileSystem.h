// FileSystem: the application's files — one or more read-only asset roots searched in order
// (the application package), and the writable directory where the game keeps its data.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

// Moves a file that cannot be used out of the way without losing it: to
// "<path>.broken-<stamp>", or "<path>.broken-<stamp>-2" and on when that name is taken, so an
// earlier copy is never replaced. SQLite's companions ("-journal", "-wal") go along under the
// new name and a stale "-shm" is removed. Returns the new name; empty when it cannot be moved.
std::string moveAside(const std::string& path, long long stamp);

// Makes a new empty file beside `target` under a name of its own, "<target>.tmp-XXXXXX",
// created exclusively: never through a link, never a file another writer has made. Returns its
// descriptor (closed on exec) and sets `path`; -1 with errno set when none can be made. The file
// stays locked while the descriptor is open, so the writer renames it before closing it; the
// temporaries of `target` that no writer holds (left by one that died) are removed first.
int createTemporaryBeside(const std::string& target, std::string& path);

// Creates, one by one, the folders that `relativeFile` (a file's path below `directory`) passes
// through; false when one cannot be made or is a link or no folder, so that what is then
// written there never lands outside `directory`.
bool makeFoldersInside(const std::string& directory, const std::string& relativeFile);

// Whether the file, or one of SQLite's companions beside it ("-journal", "-wal", "-shm"), is a
// symbolic link. Such a database is not opened: its writes would land wherever the link points.
bool isLinkedDatabase(const std::string& path);

// The whole of the file at `path` as it is named (no asset root searched); nothing when it
// cannot be opened or read to its end. It touches nothing but the file (a worker may call it).
std::optional<Bytes> readWholeFile(const std::string& path);
// Up to the first `bytes` bytes of the file (fewer when it is shorter); nothing when it cannot
// be opened. For headers, without reading the rest.
std::optional<Bytes> readFileStart(const std::string& path, std::size_t bytes);
// The same file as text, byte for byte.
std::optional<std::string> readWholeText(const std::string& path);

// Through the running runtime's file system when it has one (the asset roots searched), else
// the file as named: for the loaders that also read files outside a game.
std::optional<Bytes> readFileOrAsset(const std::string& path);

class FileSystem {
public:
    // `writableDirectory` is created when missing. Every folder is kept as a whole path (one
    // given relative is taken from the working directory now) with a trailing "/".
    FileSystem(const std::vector<std::string>& assetRoots, const std::string& writableDirectory);

    const std::vector<std::string>& assetRoots() const { return assetRoots_; }
    // The writable directory as a whole path, ending in "/".
    const std::string& writablePath() const { return writable_; }

    // Where a file is: an absolute path as it stands; a relative one in the first asset root
    // that holds it, else in the writable directory. Empty when it is nowhere.
    std::string fullPath(const std::string& path) const;
    bool exists(const std::string& path) const;
    // The path relative to the asset root that holds it (as given when it is in none).
    std::string assetRelative(const std::string& path) const;

    std::optional<Bytes> readBytes(const std::string& path) const;
    std::optional<std::string> readText(const std::string& path) const;

    // Writes through a temporary file beside the target, then renames it over the target,
    // so a reader (or a killed process) sees the old file or the new one, never a torn one.
    bool writeAtomically(const std::string& fullPath, const Bytes& data) const;
    bool writeAtomically(const std::string& fullPath, const std::string& text) const;
    // The same without syncing the data first: for files made again from the assets at every
    // start, where a copy lost in a power cut costs nothing and a sync costs milliseconds.
    bool writeReplacing(const std::string& fullPath, const Bytes& data) const;
    // Creates the directory and its parents; true when it exists afterwards.
    bool createDirectory(const std::string& fullPath) const;

private:
    bool writeThroughTemporary(const std::string& fullPath, const Bytes& data, bool sync) const;

    std::vector<std::string> assetRoots_;
    std::string writable_;
    // Where relative paths were found in the asset roots, which do not change while the game
    // runs: most lookups (a sound played, a picture shown again) are then no search of the disk.
    mutable std::mutex foundMutex_;
    mutable std::unordered_map<std::string, std::string> foundInAssets_;
};

}  // namespace engine
