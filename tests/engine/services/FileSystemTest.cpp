// The file system: the search order of asset roots, the writable directory, atomic writes
// and nested directories.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/FileSystem.h"
#include "support/TemporaryFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks the file system service and the whole-file readers against real files in a scratch folder
// that each test gets anew. A test lays out files, builds a FileSystem over asset roots and a
// writable directory, and compares its lookups, reads and writes with what is then on disk.
// Listings of the directory show whether a write left temporary files behind. Two tests bring in
// rivals for the same file: one holds a file lock as a live writer would, the other runs two
// writers and a reader on separate threads.
class FileSystemThreads : public ::testing::Test {
protected:
    // Parent directories come first because an ofstream does not create them. The stream is a
    // temporary, so it is flushed and closed before the function returns and the code under test
    // sees the whole text.
    void put(const std::string& relative, const std::string& text) const {
        fs::path path = at(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string at(const std::string& relative) const { return folder_.at(relative); }

    testing::TemporaryFolder folder_{"tello-files"};
};

// Sorted, because directory iteration has no set order and the callers compare whole lists.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(directory)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileSystemThreads, RelativePathsAreSearchedInTheAssetRootsInOrderThenTheWritableDirectory) {
    put("first/both.txt", "first");
    put("second/both.txt", "second");
    put("second/Sub/only-second.txt", "second only");
    put("writable/both.txt", "writable");
    put("writable/saved.txt", "saved");
    fs::create_directories(at("first/folder.txt"));
    // One root is given with a trailing slash and one without; the expected paths below have
    // exactly one slash at the join either way.
    FileSystem files({at("first"), at("second/")}, at("writable"));

    struct Case {
        std::string asked;
        std::string found;  // empty: nowhere
    };
    // The file both.txt lies in all three places and the first root wins. An absolute path is
    // taken as it stands and not looked up in the roots. The empty name is found nowhere, although
    // joined to a root it would name the root itself.
    const std::vector<Case> cases{
        {"both.txt", at("first/both.txt")},
        {"Sub/only-second.txt", at("second/Sub/only-second.txt")},
        {"saved.txt", at("writable/saved.txt")},
        {"missing.txt", ""},
        {"folder.txt", ""},  // a directory is not a file
        {at("second/both.txt"), at("second/both.txt")},
        {at("second/missing.txt"), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("asked " + c.asked);
        EXPECT_EQ(files.fullPath(c.asked), c.found);
        EXPECT_EQ(files.exists(c.asked), !c.found.empty());
        EXPECT_EQ(files.readText(c.asked).has_value(), !c.found.empty());
    }
    EXPECT_EQ(files.readText("both.txt"), "first");
    EXPECT_EQ(files.readText("saved.txt"), "saved");
    // For a file under a root this undoes fullPath by cutting the root off; a path under no root
    // comes back unchanged.
    EXPECT_EQ(files.assetRelative(files.fullPath("Sub/only-second.txt")), "Sub/only-second.txt");
    EXPECT_EQ(files.assetRelative("elsewhere/x.png"), "elsewhere/x.png");
}

TEST_F(FileSystemThreads, WholeFilesAndTheirStartsAreReadByteForByte) {
    struct Case {
        std::string name;
        std::size_t size;
    };
    // The sizes cover nothing, a single byte, both sides of 4096 and a file of many blocks that is
    // no round multiple.
    const std::vector<Case> cases{{"empty", 0}, {"one", 1}, {"page", 4096}, {"page-and-one", 4097}, {"large", 300001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text(c.size, '\0');
        // The pattern repeats every 251 bytes, which does not line up with blocks of a power of
        // two, so a block read twice or out of place shows. With size 4097, byte 0 is 81 and byte
        // 4096 is 139.
        for (std::size_t i = 0; i < c.size; ++i) text[i] = static_cast<char>((i * 7 + c.size) % 251);
        put(c.name, text);
        EXPECT_EQ(readWholeFile(at(c.name)), Bytes(text.begin(), text.end()));
        EXPECT_EQ(readWholeText(at(c.name)), text);
        // A file shorter than 32 bytes yields what it has: "one" gives one byte, and "empty" gives
        // a value that is present but has no bytes.
        const std::string head = text.substr(0, std::min<std::size_t>(32, c.size));
        EXPECT_EQ(readFileStart(at(c.name), 32), Bytes(head.begin(), head.end()));
    }
    fs::create_directories(at("folder"));
    for (const std::string& nothing : {at("folder"), at("missing")}) {
        // A POSIX system lets a directory be opened for reading and only fails the read, so
        // success in opening is not enough to report a file.
        EXPECT_FALSE(readWholeFile(nothing)) << nothing;
        EXPECT_FALSE(readFileStart(at("missing"), 32));
    }
}

TEST_F(FileSystemThreads, TheWritableDirectoryIsCreatedAndEndsInASlash) {
    FileSystem files({}, at("data/deeper"));
    EXPECT_EQ(files.writablePath(), at("data/deeper/"));
    EXPECT_TRUE(fs::is_directory(at("data/deeper")));
    // The directory exists by now and the path already ends in a slash: neither is an error, and
    // the slash is not doubled.
    FileSystem again({}, at("data/deeper/"));
    EXPECT_EQ(again.writablePath(), at("data/deeper/"));
}

// A folder given relative to the working directory is kept as a whole path, so a path
// made from the writable one is found as it stands and never prefixed a second time.
TEST_F(FileSystemThreads, RelativeFoldersAreKeptAsWholePaths) {
    put("cwd/assets/picture.png", "picture");
    fs::path before = fs::current_path();
    fs::current_path(at("cwd"));
    FileSystem files({"assets", "./assets/../assets"}, "data/../data");
    // The working directory belongs to the whole process, so it is put back before any check can
    // end the test. The checks then also show that the paths were settled when FileSystem was
    // constructed.
    fs::current_path(before);

    EXPECT_EQ(files.writablePath(), at("cwd/data/"));
    // Both spellings reduce to the same folder, and the duplicate root is kept.
    EXPECT_EQ(files.assetRoots(), (std::vector<std::string>{at("cwd/assets/"), at("cwd/assets/")}));
    EXPECT_TRUE(fs::is_directory(at("cwd/data")));
    std::string saved = files.writablePath() + "saved.txt";
    ASSERT_TRUE(files.writeAtomically(saved, std::string("kept")));
    EXPECT_EQ(files.fullPath(saved), at("cwd/data/saved.txt"));
    EXPECT_EQ(files.readText(saved), "kept") << "from another working directory too";
    EXPECT_EQ(files.readText("saved.txt"), "kept");
    EXPECT_EQ(files.readText("picture.png"), "picture");
}

TEST_F(FileSystemThreads, AtomicWritesReplaceTheContentAndLeaveNoTemporaryFile) {
    FileSystem files({}, at("w"));
    std::string target = files.writablePath() + "report.bin";
    ASSERT_TRUE(files.writeAtomically(target, std::string("a longer first version")));
    // Shorter than the 22 bytes it replaces, so leftovers of the old content would show. The zero
    // byte catches content treated as a C string.
    const Bytes second{'n', 0, 'w', 0xff};
    ASSERT_TRUE(files.writeAtomically(target, second));
    EXPECT_EQ(files.readBytes("report.bin"), second);
    EXPECT_EQ(namesIn(at("w")), std::vector<std::string>{"report.bin"});

    // Empty content is a valid write: the file is then present with no bytes, not missing.
    ASSERT_TRUE(files.writeAtomically(target, Bytes{}));
    EXPECT_EQ(files.readBytes(target), Bytes{});

    LogCapture capture;
    // Writing does not create missing parent folders. It returns false, logs the file's name and
    // leaves nothing behind.
    EXPECT_FALSE(files.writeAtomically(at("w/no/such/folder/file.txt"), std::string("x")));
    EXPECT_TRUE(capture.mentions("file.txt"));
    EXPECT_EQ(namesIn(at("w")), std::vector<std::string>{"report.bin"});
}

// A writer that dies leaves its temporary file behind; the next write of the same file clears
// it away (with SQLite's companions), but never one that a live writer still holds.
TEST_F(FileSystemThreads, TemporariesLeftByADeadWriterAreClearedByTheNext) {
    FileSystem files({}, at("w"));
    const std::string target = files.writablePath() + "report.bin";
    for (const char* left : {"report.bin.tmp-dead01", "report.bin.tmp-dead01-wal", "report.bin.tmp-gone02-shm"})
        put(std::string("w/") + left, "left behind");
    put("w/report.bin.tmp-live03", "being written");
    put("w/other.bin.tmp-dead04", "another file's");
    int held = ::open(at("w/report.bin.tmp-live03").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock is what marks this temporary as still in use. An flock belongs to the open file, so
    // it also conflicts with a second opening of the file within the same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(files.writeAtomically(target, std::string("whole")));
    ::close(held);
    // Only temporaries of the file being written are cleared, so the one left for other.bin stays.
    EXPECT_EQ(namesIn(at("w")),
              (std::vector<std::string>{"other.bin.tmp-dead04", "report.bin", "report.bin.tmp-live03"}));
}

// Two threads replace one file over and over while a third reads it: every read sees one
// whole version, and every write succeeds.
TEST_F(FileSystemThreads, ConcurrentAtomicWritesNeverMix) {
    FileSystem files({}, at("w"));
    std::string target = files.writablePath() + "shared.bin";
    constexpr std::size_t size = std::size_t{256} * 1024;
    // The file must exist before the reader starts, or its first read would find nothing and count
    // as mixed.
    ASSERT_TRUE(files.writeAtomically(target, Bytes(size, 'a')));

    std::atomic<int> failedWrites{0};
    std::atomic<bool> writing{true};
    auto writer = [&](std::uint8_t fill) {
        for (int i = 0; i < 40; ++i)
            if (!files.writeAtomically(target, Bytes(size, fill))) ++failedWrites;
    };
    // Plain integers suffice: only the reader thread touches them until it is joined, and the join
    // makes its last values visible here.
    int reads = 0, mixed = 0;
    std::thread reader([&] {
        while (writing) {
            auto bytes = files.readBytes(target);
            ++reads;
            // Presence and size are tested first, since front() on an empty vector is undefined.
            // Each version is one repeated byte, so a whole read has all its bytes equal to the
            // first.
            if (!bytes || bytes->size() != size ||
                std::count(bytes->begin(), bytes->end(), bytes->front()) != static_cast<std::ptrdiff_t>(size))
                ++mixed;
        }
    });
    LogCapture capture;
    std::thread first(writer, 'a'), second(writer, 'b');
    first.join();
    second.join();
    // Cleared only after both writers have finished, so the reader keeps checking through the last
    // write; it must come before the reader's join, which would otherwise never return.
    writing = false;
    reader.join();
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(namesIn(at("w")), std::vector<std::string>{"shared.bin"});
}

TEST_F(FileSystemThreads, CreateDirectoryMakesEveryParent) {
    FileSystem files({}, "");
    EXPECT_TRUE(files.createDirectory(at("a/b/c")));
    EXPECT_TRUE(fs::is_directory(at("a/b/c")));
    EXPECT_TRUE(files.createDirectory(at("a/b/c"))) << "an existing directory is fine";
    put("a/plain.txt", "x");
    // Here a plain file stands where a parent is needed, and below at the final name itself.
    // Unlike an existing directory, an existing file is a failure.
    EXPECT_FALSE(files.createDirectory(at("a/plain.txt/d")));
    EXPECT_FALSE(files.createDirectory(at("a/plain.txt")));
}

}  // namespace
}  // namespace engine
