// The settings store: typed round trips, conversions between getters, what reaches the disk
// and when, files that are not stores, and a writer killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/SqliteSettingsStore.h"
#include "support/TemporaryFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test works on a store file in a temporary folder of its own. Tests open, close and reopen
// it through path_, while the helpers inspect the folder or alter the file without going through
// the store.
class SettingsStoreThreads : public ::testing::Test {
protected:
    // Files in the directory whose name starts with `prefix`.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder_.path())) {
            std::string name = item.path().filename().string();
            // Finding the prefix at position 0 is a starts-with test, so companions with a longer
            // suffix are listed too.
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        return names;
    }

    static void runSql(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and must be released by it; a null pointer is
        // accepted when there was no error.
        sqlite3_free(error);
        // Closing releases any hold on the file before a store opens it.
        sqlite3_close(db);
    }

    testing::TemporaryFolder folder_{"tello-settings"};
    // Built from folder_, so it must stay declared after it: members are initialized in order of
    // declaration.
    std::string path_ = folder_.at("settings.db");
};

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes can be read back or opened as a database straight
// away.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST_F(SettingsStoreThreads, EveryTypeRoundTripsThroughTheFile) {
    // Quotes and SQL inside a key must be stored as plain text, not become part of a statement.
    const std::string hostileKey = "it's \"quoted\"; DROP TABLE settings; --";
    constexpr char raw[] = "Ünïcode ✓ with a NUL \0 inside";
    // The explicit length keeps the NUL in the middle and drops only the literal's terminator;
    // built from the pointer alone, the string would end at that NUL.
    const std::string text(raw, sizeof raw - 1);
    // The float entry expects 0.1f widened to double, which is not the same number as the double
    // 0.1 two entries on.
    ValueMap expected{
        {"intMax", Value(INT_MAX)}, {"intMin", Value(INT_MIN)}, {"zero", Value(0)},
        {"yes", Value(true)},       {"no", Value(false)},       {"float", Value(static_cast<double>(0.1f))},
        {"double", Value(0.1)},     {"tiny", Value(-1e-300)},   {"text", Value(text)},
        {"emptyText", Value("")},   {hostileKey, Value("safe")}};
    // Runs once on the values in memory and once on those read from the file. Each fallback
    // differs from the stored value, so a lost key cannot pass.
    auto check = [&](const SettingsStore& store, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(store.getInt("intMax", 5), INT_MAX);
        EXPECT_EQ(store.getInt("intMin", 5), INT_MIN);
        EXPECT_EQ(store.getInt("zero", 5), 0);
        EXPECT_TRUE(store.getBool("yes", false));
        EXPECT_FALSE(store.getBool("no", true));
        EXPECT_EQ(store.getFloat("float", 5), 0.1f);
        EXPECT_EQ(store.getDouble("double", 5), 0.1);
        EXPECT_EQ(store.getDouble("tiny", 5), -1e-300);
        EXPECT_EQ(store.getString("text", "x"), text);
        EXPECT_EQ(store.getString("emptyText", "x"), "");
        EXPECT_EQ(store.getString(hostileKey, "x"), "safe");
        // Comparing the whole map also catches surplus keys and changed types.
        EXPECT_EQ(store.snapshot(), expected);
    };
    {
        auto store = SettingsStore::open(path_);
        store->setInt("intMax", INT_MAX);
        store->setInt("intMin", INT_MIN);
        store->setInt("zero", 0);
        store->setBool("yes", true);
        store->setBool("no", false);
        store->setFloat("float", 0.1f);
        store->setDouble("double", 0.1);
        store->setDouble("tiny", -1e-300);
        store->setString("text", text);
        store->setString("emptyText", "");
        store->setString(hostileKey, "safe");
        check(*store, "before the flush");
        ASSERT_TRUE(store->flush());
    }
    auto reopened = SettingsStore::open(path_);
    check(*reopened, "after reopening");

    // Overwriting with another type replaces the stored type as well.
    reopened->setString("intMax", "now text");
    ASSERT_TRUE(reopened->flush());
    // Closes this store before the file is opened again.
    reopened.reset();
    EXPECT_EQ(SettingsStore::open(path_)->snapshot()["intMax"], Value("now text"));
}

TEST_F(SettingsStoreThreads, KeysNeverWrittenReadAsTheFallback) {
    auto store = SettingsStore::open(path_);
    // Makes the store non-empty, so a lookup that ignored the key would show.
    store->setInt("other", 1);
    EXPECT_EQ(store->getInt("absent", -7), -7);
    EXPECT_TRUE(store->getBool("absent", true));
    EXPECT_FALSE(store->getBool("absent", false));
    EXPECT_EQ(store->getFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store->getDouble("absent", -0.25), -0.25);
    EXPECT_EQ(store->getString("absent", "fallback"), "fallback");
    EXPECT_EQ(store->getInt("absent"), 0);
    EXPECT_EQ(store->getString("absent"), "");
    // Reading with a fallback must not create the key.
    EXPECT_EQ(store->snapshot().count("absent"), 0u);
}

TEST_F(SettingsStoreThreads, GettersConvertValuesWrittenAsAnotherType) {
    // An absent expectation means the getter gives its fallback.
    struct Case {
        std::string key;
        std::function<void(SettingsStore&, const std::string&)> write;
        std::optional<int> asInt;
        std::optional<bool> asBool;
        std::optional<double> asDouble;
        std::string asString;
    };
    using S = SettingsStore;
    // Reals become ints by dropping the fraction, so 2.9 gives 2 and -2.9 gives -2, and 1e12 is
    // held at INT_MAX. As a bool, 0.1 is true although its int is 0. Text must be a number as a
    // whole: " 3.5 " with spaces counts, "12abc" does not. YES and false are understood only as
    // bools.
    const std::vector<Case> cases{
        {"int7", [](S& s, auto& k) { s.setInt(k, 7); }, 7, true, 7.0, "7"},
        {"int0", [](S& s, auto& k) { s.setInt(k, 0); }, 0, false, 0.0, "0"},
        {"intNeg", [](S& s, auto& k) { s.setInt(k, -3); }, -3, true, -3.0, "-3"},
        {"boolTrue", [](S& s, auto& k) { s.setBool(k, true); }, 1, true, 1.0, "true"},
        {"boolFalse", [](S& s, auto& k) { s.setBool(k, false); }, 0, false, 0.0, "false"},
        {"real", [](S& s, auto& k) { s.setDouble(k, 2.9); }, 2, true, 2.9, "2.9"},
        {"realNeg", [](S& s, auto& k) { s.setDouble(k, -2.9); }, -2, true, -2.9, "-2.9"},
        {"realZero", [](S& s, auto& k) { s.setDouble(k, 0.0); }, 0, false, 0.0, "0"},
        {"realHuge", [](S& s, auto& k) { s.setDouble(k, 1e12); }, INT_MAX, true, 1e12, "1e+12"},
        {"float", [](S& s, auto& k) { s.setFloat(k, 0.1f); }, 0, true, static_cast<double>(0.1f), "0.1"},
        {"textInt", [](S& s, auto& k) { s.setString(k, "12"); }, 12, true, 12.0, "12"},
        {"textReal", [](S& s, auto& k) { s.setString(k, " 3.5 "); }, 3, true, 3.5, " 3.5 "},
        {"textZero", [](S& s, auto& k) { s.setString(k, "0"); }, 0, false, 0.0, "0"},
        {"textYes", [](S& s, auto& k) { s.setString(k, "YES"); }, std::nullopt, true, std::nullopt, "YES"},
        {"textFalse", [](S& s, auto& k) { s.setString(k, "false"); }, std::nullopt, false, std::nullopt, "false"},
        {"textWord", [](S& s, auto& k) { s.setString(k, "12abc"); }, std::nullopt, std::nullopt, std::nullopt, "12abc"},
        {"textEmpty", [](S& s, auto& k) { s.setString(k, ""); }, std::nullopt, std::nullopt, std::nullopt, ""},
    };
    auto check = [&](const SettingsStore& store, const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key + " " + when);
            // No case expects -77, so this result can only be the fallback.
            EXPECT_EQ(store.getInt(c.key, -77), c.asInt.value_or(-77));
            if (c.asBool) {
                // The fallback is the opposite of the expected value, so returning it would fail.
                EXPECT_EQ(store.getBool(c.key, !*c.asBool), *c.asBool);
            } else {
                // Asking with both fallbacks shows that the getter returns whichever it is given,
                // not a fixed answer.
                EXPECT_TRUE(store.getBool(c.key, true));
                EXPECT_FALSE(store.getBool(c.key, false));
            }
            EXPECT_EQ(store.getDouble(c.key, -77.5), c.asDouble.value_or(-77.5));
            EXPECT_EQ(store.getFloat(c.key, -77.5f), static_cast<float>(c.asDouble.value_or(-77.5)));
            EXPECT_EQ(store.getString(c.key, "fallback"), c.asString);
        }
    };
    {
        auto store = SettingsStore::open(path_);
        for (const Case& c : cases) c.write(*store, c.key);
        // Kept out of the table because a NaN is unequal even to itself, so the shared comparisons
        // cannot test it.
        store->setDouble("nan", std::nan(""));
        check(*store, "in memory");
        ASSERT_TRUE(store->flush());
    }
    auto reopened = SettingsStore::open(path_);
    check(*reopened, "after reopening");
    // SQLite keeps a NaN as NULL; it still reads back as a NaN, and as no number otherwise.
    EXPECT_TRUE(std::isnan(reopened->getDouble("nan")));
    EXPECT_EQ(reopened->getInt("nan", -77), -77);
    EXPECT_TRUE(reopened->getBool("nan", true));
    EXPECT_EQ(reopened->getString("nan"), "nan");
}

// A write lives in memory until a flush (or the store's orderly close); a process killed
// before either loses it, and a second connection never sees it.
TEST_F(SettingsStoreThreads, OnlyFlushedWritesReachTheDisk) {
    auto first = SettingsStore::open(path_);
    first->setInt("flushed", 1);
    ASSERT_TRUE(first->flush());
    first->setInt("pending", 2);
    EXPECT_EQ(first->getInt("pending"), 2);
    {
        // The first store is still open here, so this is a second connection reading only what was
        // committed.
        auto second = SettingsStore::open(path_);
        EXPECT_EQ(second->getInt("flushed", -1), 1);
        EXPECT_EQ(second->getInt("pending", -1), -1);
    }
    // Destroying the store is its orderly close.
    first.reset();
    EXPECT_EQ(SettingsStore::open(path_)->getInt("pending", -1), 2) << "closing flushes what is pending";

    // No store is open in the parent now, as the one above was a temporary; a SQLite connection
    // must not be carried across a fork.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SettingsStore::open(path_);
        store->setInt("flushed", 10);
        store->setInt("pending", 20);
        // _exit ends the child at once, without running destructors or the rest of the test
        // program. The code 2 tells a failed flush from the intended kill.
        if (!store->flush()) ::_exit(2);
        store->setInt("pending", 30);
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // SIGKILL cannot be caught, so no closing flush can have run; a child that exited by itself
    // fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    auto after = SettingsStore::open(path_);
    EXPECT_EQ(after->getInt("flushed"), 10);
    EXPECT_EQ(after->getInt("pending"), 20) << "the write after the last flush died with the process";
}

TEST_F(SettingsStoreThreads, FilesThatAreNotStoresAreMovedAsideForAFreshOne) {
    // A valid store with enough keys to span several pages, then one page overwritten.
    auto damagedStore = [](const std::string& path) {
        {
            auto store = SettingsStore::open(path);
            // 300 values of 200 characters are 60000 bytes, which need about 15 pages of 4096.
            for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(200, 'v'));
            ASSERT_TRUE(store->flush());
        }
        constexpr std::ptrdiff_t page = 4096;
        std::string bytes = readFile(path);
        // The fill below covers bytes 8200 to 12287, so the file must reach well past them.
        ASSERT_GT(static_cast<std::ptrdiff_t>(bytes.size()), 4 * page);
        // The third page, past its header.
        std::fill(bytes.begin() + 2 * page + 8, bytes.begin() + 3 * page, '\xA5');
        writeFile(path, bytes);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases{
        {"garbage", [](const std::string& p) { writeFile(p, "this is not a database, just some text\n"); }},
        {"zero length", [](const std::string& p) { writeFile(p, ""); }},
        {"another table", [](const std::string& p) { runSql(p, "CREATE TABLE scores (name TEXT, points INTEGER)"); }},
        {"wrong columns",
         [](const std::string& p) { runSql(p, "CREATE TABLE settings (name TEXT PRIMARY KEY, data BLOB)"); }},
        {"damaged page", damagedStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each case in an empty folder makes the count of files moved aside belong to
        // this case alone.
        fs::remove_all(folder_.path());
        fs::create_directories(folder_.path());
        c.make(path_);
        ASSERT_TRUE(fs::exists(path_));
        // Read before the store is opened, to compare with the file moved aside.
        std::string original = readFile(path_);

        LogCapture capture;
        // The name carries a time in whole seconds. Taking the clock before and after the opening
        // gives bounds it must lie within, both ends included.
        std::time_t before = std::time(nullptr);
        {
            auto store = SettingsStore::open(path_);
            std::time_t after = std::time(nullptr);
            EXPECT_TRUE(capture.mentions("moved aside")) << "no log line";
            auto aside = filesStartingWith("settings.db.broken-");
            ASSERT_EQ(aside.size(), 1u);
            std::smatch match;
            // The whole name must match, so nothing may follow the digits.
            ASSERT_TRUE(std::regex_match(aside[0], match, std::regex(R"(settings\.db\.broken-(\d+))"))) << aside[0];
            std::time_t stamp = std::stoll(match[1]);
            EXPECT_GE(stamp, before);
            EXPECT_LE(stamp, after);
            // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of both
            // files.
            EXPECT_TRUE(readFile(folder_.at(aside[0])) == original) << "the broken file is kept as it was";
            EXPECT_TRUE(capture.mentions(aside[0]));

            // Nothing is salvaged from the old file; the new store starts empty and must accept a
            // flush.
            EXPECT_TRUE(store->snapshot().empty());
            store->setInt("level", 4);
            EXPECT_TRUE(store->flush());
        }
        // Drops the lines from the first opening, since the second one must be silent.
        capture.clear();
        auto reopened = SettingsStore::open(path_);
        EXPECT_EQ(reopened->getInt("level"), 4);
        // The message is evaluated only when the check fails, and then there is at least one line
        // for front to return.
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
        EXPECT_EQ(filesStartingWith("settings.db.broken-").size(), 1u);
    }
}

// A store, or its log, that is a link (to a store outside the folder) would have every write
// go there: it is set aside like a damaged file, and a fresh store made in its place.
TEST_F(SettingsStoreThreads, ALinkedStoreIsSetAsideNotWrittenThrough) {
    testing::TemporaryFolder outside{"tello-outside"};
    const std::string victim = outside.at("victim.db");
    // First the store itself is the link, then only its write-ahead log, beside a genuine store.
    for (const char* linked : {"settings.db", "settings.db-wal"}) {
        SCOPED_TRACE(linked);
        fs::remove_all(folder_.path());
        fs::create_directories(folder_.path());
        {
            auto store = SettingsStore::open(path_);
            store->setInt("level", 3);
            ASSERT_TRUE(store->flush());
        }
        // Rebuilds the target in each round, so writes that leaked in the first cannot affect the
        // second.
        fs::remove(victim);
        {
            auto store = SettingsStore::open(victim);
            store->setInt("theirs", 1);
            ASSERT_TRUE(store->flush());
        }
        // A link can only be made under a free name. For the log case the genuine store stays
        // where it is.
        if (std::string(linked) == "settings.db") fs::remove(path_);
        fs::create_symlink(std::string(linked) == "settings.db" ? victim : victim + "-wal", folder_.at(linked));
        // Taken after the target's store has closed, so any later difference comes from the linked
        // one.
        const std::string before = readFile(victim);

        LogCapture capture;
        {
            auto store = SettingsStore::open(path_);
            EXPECT_TRUE(capture.mentions("moved aside")) << "no log line";
            const std::vector<std::string> aside = filesStartingWith("settings.db.broken-");
            // Matching the full name counts only the store. A log moved with it carries a further
            // suffix, which the prefix search alone would count as well.
            EXPECT_EQ(std::count_if(aside.begin(), aside.end(),
                                    [](const std::string& name) {
                                        return std::regex_match(name, std::regex(R"(settings\.db\.broken-\d+)"));
                                    }),
                      1)
                << "the store with its log, under one name";
            // The cast is not checked at run time and relies on open giving a SqliteSettingsStore.
            EXPECT_TRUE(static_cast<SqliteSettingsStore&>(*store).isPersistent());
            // The fallback of 0 shows that the target's value of 1 did not come through.
            EXPECT_EQ(store->getInt("theirs"), 0) << "read through the link";
            store->setInt("level", 7);
            EXPECT_TRUE(store->flush());
        }
        // Checked after the block, so writes made while closing are covered too.
        EXPECT_EQ(readFile(victim), before) << "written through the link";
        EXPECT_FALSE(fs::exists(victim + "-wal")) << "a log made through the link";
        // symlink_status looks at the entry itself; a plain status would follow a link and accept
        // one that leads to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path_)));
        EXPECT_EQ(SettingsStore::open(path_)->getInt("level"), 7);
    }
}

// Two starts at once on an empty folder each build a fresh store under a name of their own: the
// other one's half-made file is never removed nor shared.
TEST_F(SettingsStoreThreads, AFreshStoreLeavesAnotherWritersNewFileAlone) {
    // Occupies the plain ".new" name before the store has to build its first file.
    writeFile(path_ + ".new", "another writer's file, half made");
    auto store = SettingsStore::open(path_);
    EXPECT_TRUE(static_cast<SqliteSettingsStore&>(*store).isPersistent());
    // Same name and same contents: the file was neither reused nor overwritten.
    EXPECT_EQ(readFile(path_ + ".new"), "another writer's file, half made");
    store->setInt("level", 2);
    EXPECT_TRUE(store->flush());
}

// Enough commits that the log is copied back on the worker while the writer goes on.
TEST_F(SettingsStoreThreads, ManyFlushesInARowAllLand) {
    {
        auto store = SettingsStore::open(path_);
        for (int i = 1; i <= 2500; ++i) {
            store->setInt("step", i);
            store->setString("text", "step " + std::to_string(i));
            // Each flush must succeed by itself; a failure while the log is being copied back
            // stops the test at that number.
            ASSERT_TRUE(store->flush()) << "flush " << i;
        }
    }
    // The first store has closed, so these values come from the file, and an older step here would
    // mean a lost commit.
    auto reopened = SettingsStore::open(path_);
    EXPECT_EQ(reopened->getInt("step"), 2500);
    EXPECT_EQ(reopened->getString("text"), "step 2500");
}

TEST_F(SettingsStoreThreads, AStoreLockedByAnotherConnectionIsLeftInPlace) {
    {
        auto store = SettingsStore::open(path_);
        store->setInt("coins", 40);
        ASSERT_TRUE(store->flush());
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the lock at once, and the exclusive locking mode keeps it beyond the
    // end of the transaction, so the store cannot read the file at all.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture capture;
        auto store = SettingsStore::open(path_);
        // A lock says nothing about damage, so the file must stay under its name while the store
        // works without it.
        EXPECT_TRUE(capture.mentions("in memory only"));
        EXPECT_FALSE(capture.mentions("moved aside"));
        // The stored 40 cannot be reached, so the fallback is returned.
        EXPECT_EQ(store->getInt("coins", -1), -1);
        store->setInt("coins", 1);
        // The value 1 has nowhere to go and is lost with this store, which is why 40 is still
        // found at the end.
        EXPECT_FALSE(store->flush());
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    // The exclusive mode holds the lock even after COMMIT; closing the connection is what gives it
    // up.
    sqlite3_close(holder);
    EXPECT_TRUE(filesStartingWith("settings.db.broken-").empty());
    EXPECT_EQ(SettingsStore::open(path_)->getInt("coins"), 40);
}

TEST_F(SettingsStoreThreads, RowsOfAnUnknownTypeAreSkipped) {
    {
        auto store = SettingsStore::open(path_);
        store->setInt("kept", 3);
        ASSERT_TRUE(store->flush());
    }
    // The table keeps its proper columns and only one row has a type the store does not know.
    runSql(path_, "INSERT INTO settings (key, type, value) VALUES ('odd', 'colour', 'red')");
    LogCapture capture;
    auto store = SettingsStore::open(path_);
    EXPECT_TRUE(capture.mentions("odd"));
    // The odd row is left out, the good one is still read, and the file is not set aside for it.
    EXPECT_EQ(store->snapshot(), (ValueMap{{"kept", Value(3)}}));
    EXPECT_TRUE(filesStartingWith("settings.db.broken-").empty());
}

TEST_F(SettingsStoreThreads, WithoutAUsableFileTheValuesStayInMemory) {
    LogCapture capture;
    // The parent folders do not exist. Opening still returns a usable store, not a null pointer.
    auto store = SettingsStore::open(folder_.at("missing/folder/settings.db"));
    EXPECT_TRUE(capture.mentions("in memory only"));
    store->setInt("coins", 12);
    EXPECT_EQ(store->getInt("coins"), 12);
    // A false result tells the caller that the values were not saved, though they can still be
    // read.
    EXPECT_FALSE(store->flush());
}

// A child process writes an increasing counter to several keys, one flush per step, and is
// killed at a random moment; each time the store must open and hold one whole step.
TEST_F(SettingsStoreThreads, AWriterKilledAtAnyMomentLeavesAWholeStep) {
    // All of these are set to the same number before each flush, so any difference between them
    // would show a half-written step.
    const std::vector<std::string> counterKeys{"counterA", "counterB", "counterC"};
    // The text can be worked out again from the number alone: 27 gives 1500 times 'b' and then
    // "27". Its length makes each step write much more than a few integers.
    auto textOf = [](int n) { return std::string(1500, static_cast<char>('a' + n % 26)) + std::to_string(n); };
    // Runs in the child. It first reports the value found on opening, then each number after its
    // flush, and it continues from what earlier rounds left in the file.
    auto writer = [&](int report) {
        auto store = SettingsStore::open(path_);
        int n = store->getInt(counterKeys[0]);
        // A write this small to a pipe is not split, so the parent reads whole integers even when
        // the child is killed.
        if (::write(report, &n, sizeof n) != sizeof n) ::_exit(2);
        // The bound ends a child that nobody kills.
        for (int steps = 0; steps < 200'000; ++steps) {
            ++n;
            for (const std::string& key : counterKeys) store->setInt(key, n);
            store->setString("counterText", textOf(n));
            store->setDouble("counterReal", n + 0.5);
            // The flush must come before the report: a number the parent has read is then known to
            // be committed.
            if (!store->flush()) ::_exit(3);
            if (::write(report, &n, sizeof n) != sizeof n) ::_exit(4);
        }
        ::_exit(0);
    };

    // The fixed seed repeats the same delays on each run, although the exact moment of each kill
    // still depends on scheduling.
    std::mt19937 random(20240501);
    // Highest step found so far, carried from round to round, which the counter may never fall
    // below.
    int seen = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(pipeEnds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            writer(pipeEnds[1]);
            ::_exit(0);
        }
        ::close(pipeEnds[1]);

        // Every fifth round dies while opening; the others once the store is open, some only
        // after their first flush, so that the counter surely moves.
        int reported = seen;
        // In rounds 0, 5, 10 and so on nothing is read first, so the kill may strike during
        // opening.
        if (round % 5 != 0) {
            int start = -1;
            // Blocks until the child has opened the store. If the child dies before that, the read
            // returns 0 bytes and the check fails.
            EXPECT_EQ(::read(pipeEnds[0], &start, sizeof start), static_cast<ssize_t>(sizeof start))
                << "the child did not open the store";
            EXPECT_EQ(start, seen) << "the child reads what was last committed";
            if (round % 5 == 1) {
                // Waits for one committed step, so these rounds are certain to advance the
                // counter.
                EXPECT_EQ(::read(pipeEnds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
            }
            // A delay below 4 ms spreads the kills over different points of a step.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ended through one of its own exit codes had a failed flush or write, not
        // the intended kill.
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << status;
        // Reads the remaining reports and keeps the last. It ends because no write end is left
        // open: the parent closed its copy and the child is dead.
        for (int n = 0; ::read(pipeEnds[0], &n, sizeof n) == sizeof n;) reported = n;
        ::close(pipeEnds[0]);

        LogCapture capture;
        auto store = SettingsStore::open(path_);
        // Recovering after a kill is ordinary work for the store and must log nothing.
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
        int n = store->getInt(counterKeys[0]);
        // Committed steps survive the kill; at most the step in flight is added.
        EXPECT_GE(n, reported);
        // If 7 was the last report and the child died after committing 8 but before reporting it,
        // the store holds 8.
        EXPECT_LE(n, reported + 1);
        // Earlier rounds' steps must survive as well, even when this child reported nothing.
        EXPECT_GE(n, seen);
        for (const std::string& key : counterKeys) EXPECT_EQ(store->getInt(key), n) << key;
        // Before the first committed step none of the keys exist, so there is no text or real to
        // compare.
        if (n > 0) {
            EXPECT_EQ(store->getString("counterText"), textOf(n));
            EXPECT_EQ(store->getDouble("counterReal"), n + 0.5);
        }
        seen = n;
    }
    EXPECT_GT(seen, 0) << "no round got as far as a flush";
    // The prefix ends with a dot, so it finds names such as "settings.db.broken-" and
    // "settings.db.new" but not SQLite's own "settings.db-wal".
    EXPECT_TRUE(filesStartingWith("settings.db.").empty()) << "no file was moved aside or left half made";
}

}  // namespace
}  // namespace engine
