// SqliteSettingsStore.cpp: loading, converting, and committing the settings table.
#include "engine/services/SqliteSettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/FileFaults.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

// Every connection: the file must exist and must not be a link (nor reached through one).
constexpr int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;

// A writer from another connection holds the lock only for one short commit.
constexpr int busyTimeoutMs = 250;
// Log pages after which the worker copies the log back into the file (SQLite's own default).
constexpr int checkpointFrames = 1000;

constexpr std::array<const char*, 5> kindNames{"int", "bool", "float", "double", "string"};

std::optional<std::size_t> kindFromName(const char* name) {
    if (!name) return std::nullopt;
    for (std::size_t i = 0; i < kindNames.size(); ++i) {
        if (std::string_view(kindNames[i]) == name) return i;
    }
    return std::nullopt;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The number a text holds as a whole ("12", " -3.5 ", "1e3"); none for anything else.
std::optional<double> numberIn(const std::string& text) {
    std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

int clampedInt(double value) {
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int clampedInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Shortest text that reads back as the same number.
template <typename Real>
std::string shortestText(Real value) {
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) return {};
    return std::string(buffer.data(), end);
}

// Failures that say a file cannot be used just now, not that it is no store.
bool isPassing(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_AUTH:
            return true;
        default:
            return false;
    }
}

// Runs one statement that returns at most a row; its first column as text (empty when it
// returned none). False with the reason in `problem` when it fails.
bool runPragma(sqlite3* db, const char* sql, std::string& firstColumn, std::string& problem) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return false;
    }
    int rc = sqlite3_step(statement);
    firstColumn.clear();
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        if (text) firstColumn = reinterpret_cast<const char*>(text);
        rc = SQLITE_DONE;
    }
    if (rc != SQLITE_DONE) problem = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

}  // namespace

// Copies the log back into the file on its own connection and thread, started on the first
// request: the copy syncs both files, which must not stall the main thread.
class SqliteSettingsStore::Checkpointer {
public:
    explicit Checkpointer(std::string path) : path_(std::move(path)) {}
    ~Checkpointer() {
        if (!worker_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }

    void request() {
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                return;  // no thread to spare: the log is copied back when the store closes
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requested_ = true;
        }
        wake_.notify_one();
    }

private:
    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, openFlags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, busyTimeoutMs);
            sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        }
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return requested_ || stopping_; });
            if (stopping_) break;
            requested_ = false;
            lock.unlock();
            // Passive: copies what no reader still needs and never blocks the writer.
            if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    std::string path_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
};

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& path) {
    return std::make_unique<SqliteSettingsStore>(path);
}

SqliteSettingsStore::SqliteSettingsStore(std::string path) : path_(std::move(path)) {
    std::string problem;
    auto attachFresh = [&] { return createFresh(problem) ? attach(problem) : Attached::Unavailable; };
    Attached attached = fileExists(path_) ? attach(problem) : attachFresh();
    if (attached == Attached::NotAStore) attached = moveAside(problem) ? attachFresh() : Attached::Unavailable;
    if (attached != Attached::Ready)
        log("Settings store %s cannot be used (%s); settings are kept in memory only", path_.c_str(), problem.c_str());
}

SqliteSettingsStore::~SqliteSettingsStore() {
    flush();
    close();
}

SqliteSettingsStore::Attached SqliteSettingsStore::attach(std::string& problem) {
    if (isLinkedDatabase(path_)) {
        problem = "a symbolic link";
        return Attached::NotAStore;
    }
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a file";
        return Attached::NotAStore;
    }
    // SQLite takes an empty file for an empty database; the store never leaves one.
    if (st.st_size == 0) {
        problem = "empty file";
        return Attached::NotAStore;
    }
    if (sqlite3_open_v2(path_.c_str(), &db_, openFlags, nullptr) != SQLITE_OK) {
        problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
        close();
        return Attached::Unavailable;
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);

    // Only reads until the file has shown itself a store, so a file moved aside is kept as found.
    std::string result;
    bool ok = runPragma(db_, "PRAGMA quick_check", result, problem);
    if (ok && result != "ok") {
        problem = "damaged: " + result;
        ok = false;
    }

    sqlite3_stmt* select = nullptr;
    if (ok) {
        std::string sql = std::string("SELECT key, type, value FROM ") + tableName;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db_);
            ok = false;
        }
    }
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        auto kind = kindFromName(type);
        if (!key || !kind) {
            log("Settings store %s: key %s has an unknown type %s, ignored", path_.c_str(), key ? key : "(null)",
                type ? type : "(null)");
            continue;
        }
        Entry entry{static_cast<Kind>(*kind), Value(), false};
        switch (entry.kind) {
            case Kind::Int:
                entry.value = Value(static_cast<std::int64_t>(sqlite3_column_int64(select, 2)));
                break;
            case Kind::Bool:
                entry.value = Value(sqlite3_column_int64(select, 2) != 0);
                break;
            case Kind::Float:
            case Kind::Double:
                // SQLite keeps a NaN as NULL.
                entry.value =
                    Value(sqlite3_column_type(select, 2) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                                        : sqlite3_column_double(select, 2));
                break;
            case Kind::String: {
                const unsigned char* text = sqlite3_column_text(select, 2);
                int length = sqlite3_column_bytes(select, 2);
                entry.value = Value(text ? std::string(reinterpret_cast<const char*>(text), length) : std::string());
                break;
            }
        }
        cache_.insert_or_assign(key, std::move(entry));
    }
    if (ok && rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(db_);
        ok = false;
    }
    sqlite3_finalize(select);

    if (ok) {
        ok = runPragma(db_, "PRAGMA journal_mode=WAL", result, problem);
        if (ok && result != "wal") {
            problem = "journal mode " + result;
            ok = false;
        }
        ok = ok && runPragma(db_, "PRAGMA synchronous=NORMAL", result, problem);
    }

    auto prepare = [&](const std::string& sql, sqlite3_stmt** statement) {
        if (!ok) return;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db_);
            ok = false;
        }
    };
    prepare(std::string("INSERT OR REPLACE INTO ") + tableName + " (key, type, value) VALUES (?1, ?2, ?3)", &upsert_);
    prepare("BEGIN IMMEDIATE", &begin_);
    prepare("COMMIT", &commit_);
    prepare("ROLLBACK", &rollback_);

    if (!ok) {
        // The last failed call's code tells a locked or unreadable store from a file that is none.
        Attached outcome = isPassing(sqlite3_errcode(db_)) ? Attached::Unavailable : Attached::NotAStore;
        cache_.clear();
        close();
        return outcome;
    }
    // Replaces SQLite's own checkpoint after a commit, which would sync on the main thread.
    checkpointer_ = std::make_unique<Checkpointer>(path_);
    sqlite3_wal_hook(db_, &SqliteSettingsStore::walCommitted, this);
    return Attached::Ready;
}

int SqliteSettingsStore::walCommitted(void* store, sqlite3*, const char*, int frames) {
    if (frames >= checkpointFrames) static_cast<SqliteSettingsStore*>(store)->checkpointer_->request();
    return SQLITE_OK;
}

bool SqliteSettingsStore::createFresh(std::string& problem) {
    // A name of its own, so that a second start on the same folder never removes or shares it;
    // SQLite takes the empty file for an empty database. Kept open (and so locked) until the
    // file has taken the store's name.
    std::string fresh;
    int made = createTemporaryBeside(path_, fresh);
    if (made < 0) {
        problem = std::string("cannot create a new file: ") + std::strerror(errno);
        return false;
    }

    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(fresh.c_str(), &db, openFlags, nullptr) == SQLITE_OK;
    std::string result;
    std::string create = std::string("CREATE TABLE ") + tableName +
                         " (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
    // The new file only takes the store's name once complete, so its steps need no syncs of
    // their own (they cost a dozen at a first start); it is synced once, whole, below.
    ok = ok && runPragma(db, "PRAGMA synchronous=OFF", result, problem);
    ok = ok && runPragma(db, "PRAGMA journal_mode=WAL", result, problem);
    ok = ok && runPragma(db, create.c_str(), result, problem);
    if (!ok && problem.empty()) problem = db ? sqlite3_errmsg(db) : "out of memory";
    // Closing the only connection checkpoints the log into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        problem = "cannot close the new file";
        ok = false;
    }
    if (ok) {
        ok = !fileStepFails(FileStep::Sync, fresh) && ::fsync(made) == 0;
        if (!ok) problem = "cannot sync the new file";
    }
    if (ok) {
        // A log left by an earlier file of the same name must not be replayed into this one.
        ::unlink((path_ + "-wal").c_str());
        ::unlink((path_ + "-shm").c_str());
        if (std::rename(fresh.c_str(), path_.c_str()) != 0) {
            problem = "cannot rename the new file into place";
            ok = false;
        }
    }
    if (!ok) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((fresh + suffix).c_str());
    }
    ::close(made);
    return ok;
}

bool SqliteSettingsStore::moveAside(std::string& problem) {
    // Never deleted, and never replaced by a fresh store while it still has this name.
    std::string aside = engine::moveAside(path_, static_cast<long long>(std::time(nullptr)));
    if (aside.empty()) {
        problem += "; it cannot be moved aside";
        return false;
    }
    log("Settings store %s cannot be opened (%s); moved aside to %s", path_.c_str(), problem.c_str(), aside.c_str());
    return true;
}

void SqliteSettingsStore::close() {
    checkpointer_.reset();
    for (sqlite3_stmt** statement : {&upsert_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool SqliteSettingsStore::step(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

const SqliteSettingsStore::Entry* SqliteSettingsStore::find(const std::string& key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

void SqliteSettingsStore::put(const std::string& key, Kind kind, Value value) {
    auto [it, inserted] = cache_.try_emplace(key, Entry{kind, Value(), false});
    Entry& entry = it->second;
    if (!inserted && entry.kind == kind && entry.value == value) return;
    entry.kind = kind;
    entry.value = std::move(value);
    if (!entry.dirty) {
        entry.dirty = true;
        dirty_.push_back(&*it);
    }
}

int SqliteSettingsStore::getInt(const std::string& key, int fallback) const {
    const Entry* entry = find(key);
    if (!entry) return fallback;
    switch (entry->kind) {
        case Kind::Int:
        case Kind::Bool:
            return clampedInt(entry->value.asInt());
        case Kind::Float:
        case Kind::Double: {
            double value = entry->value.asDouble();
            return std::isnan(value) ? fallback : clampedInt(value);
        }
        case Kind::String: {
            auto number = numberIn(entry->value.asString());
            return number && !std::isnan(*number) ? clampedInt(*number) : fallback;
        }
    }
    return fallback;
}

bool SqliteSettingsStore::getBool(const std::string& key, bool fallback) const {
    const Entry* entry = find(key);
    if (!entry) return fallback;
    switch (entry->kind) {
        case Kind::Int:
        case Kind::Bool:
            return entry->value.asInt() != 0;
        case Kind::Float:
        case Kind::Double: {
            double value = entry->value.asDouble();
            return std::isnan(value) ? fallback : value != 0.0;
        }
        case Kind::String: {
            std::string text = lowered(trimmed(entry->value.asString()));
            if (text == "true" || text == "yes") return true;
            if (text == "false" || text == "no") return false;
            auto number = numberIn(text);
            return number && !std::isnan(*number) ? *number != 0.0 : fallback;
        }
    }
    return fallback;
}

double SqliteSettingsStore::getDouble(const std::string& key, double fallback) const {
    const Entry* entry = find(key);
    if (!entry) return fallback;
    if (entry->kind == Kind::String) return numberIn(entry->value.asString()).value_or(fallback);
    return entry->value.asDouble();
}

float SqliteSettingsStore::getFloat(const std::string& key, float fallback) const {
    if (!find(key)) return fallback;
    return static_cast<float>(getDouble(key, static_cast<double>(fallback)));
}

std::string SqliteSettingsStore::getString(const std::string& key, const std::string& fallback) const {
    const Entry* entry = find(key);
    if (!entry) return fallback;
    switch (entry->kind) {
        case Kind::Int:
            return std::to_string(entry->value.asInt());
        case Kind::Bool:
            return entry->value.asBool() ? "true" : "false";
        case Kind::Float:
            return shortestText(static_cast<float>(entry->value.asDouble()));
        case Kind::Double:
            return shortestText(entry->value.asDouble());
        case Kind::String:
            return entry->value.asString();
    }
    return fallback;
}

void SqliteSettingsStore::setInt(const std::string& key, int value) {
    put(key, Kind::Int, Value(static_cast<std::int64_t>(value)));
}
void SqliteSettingsStore::setBool(const std::string& key, bool value) { put(key, Kind::Bool, Value(value)); }
void SqliteSettingsStore::setFloat(const std::string& key, float value) {
    put(key, Kind::Float, Value(static_cast<double>(value)));
}
void SqliteSettingsStore::setDouble(const std::string& key, double value) { put(key, Kind::Double, Value(value)); }
void SqliteSettingsStore::setString(const std::string& key, const std::string& value) {
    put(key, Kind::String, Value(value));
}

bool SqliteSettingsStore::flush() {
    if (!db_) return false;
    if (dirty_.empty()) return true;

    bool ok = step(begin_);
    for (std::size_t i = 0; ok && i < dirty_.size(); ++i) {
        const std::string& key = dirty_[i]->first;
        const Entry& entry = dirty_[i]->second;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, kindNames[static_cast<std::size_t>(entry.kind)], -1, SQLITE_STATIC);
        switch (entry.kind) {
            case Kind::Int:
            case Kind::Bool:
                sqlite3_bind_int64(upsert_, 3, entry.value.asInt());
                break;
            case Kind::Float:
            case Kind::Double:
                sqlite3_bind_double(upsert_, 3, entry.value.asDouble());
                break;
            case Kind::String: {
                const std::string& text = entry.value.asString();
                sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        ok = step(upsert_);
    }
    ok = ok && step(commit_);
    if (!ok) {
        log("Settings store %s cannot be written: %s", path_.c_str(), sqlite3_errmsg(db_));
        if (!sqlite3_get_autocommit(db_)) step(rollback_);
        return false;
    }
    for (Cache::value_type* written : dirty_) written->second.dirty = false;
    dirty_.clear();
    return true;
}

ValueMap SqliteSettingsStore::snapshot() const {
    ValueMap values;
    for (const auto& [key, entry] : cache_) values.emplace(key, entry.value);
    return values;
}

}  // namespace engine
