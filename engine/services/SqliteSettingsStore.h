// SqliteSettingsStore: the settings store as one SQLite table in WAL mode, every value cached
// in memory; a flush is one commit of the keys written since the last one. The log is copied
// back into the file (which syncs it) on a worker thread, never during a flush.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/services/SettingsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteSettingsStore final : public SettingsStore {
public:
    // The one table: key TEXT PRIMARY KEY, type (one of the kind names below), value.
    static constexpr const char* tableName = "settings";

    // Prefer `SettingsStore::open`; this is what it does.
    explicit SqliteSettingsStore(std::string path);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    int getInt(const std::string& key, int fallback = 0) const override;
    bool getBool(const std::string& key, bool fallback = false) const override;
    float getFloat(const std::string& key, float fallback = 0) const override;
    double getDouble(const std::string& key, double fallback = 0) const override;
    std::string getString(const std::string& key, const std::string& fallback = "") const override;

    void setInt(const std::string& key, int value) override;
    void setBool(const std::string& key, bool value) override;
    void setFloat(const std::string& key, float value) override;
    void setDouble(const std::string& key, double value) override;
    void setString(const std::string& key, const std::string& value) override;

    bool flush() override;
    ValueMap snapshot() const override;

    // False when no file could be used and the values live in memory only.
    bool isPersistent() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    class Checkpointer;
    enum class Kind { Int, Bool, Float, Double, String };
    struct Entry {
        Kind kind;
        Value value;
        bool dirty = false;
    };
    using Cache = std::unordered_map<std::string, Entry>;

    const Entry* find(const std::string& key) const;
    void put(const std::string& key, Kind kind, Value value);

    enum class Attached { Ready, NotAStore, Unavailable };
    // Opens the file at `path_` as a store and loads it; on failure says why in `problem`
    // and leaves nothing open. Unavailable: the file may be a store but cannot be used now
    // (locked, unreadable), so it must not be moved aside.
    Attached attach(std::string& problem);
    // Builds an empty store beside `path_` and renames it into place, so that a kill
    // midway never leaves a half-made file under the store's name.
    bool createFresh(std::string& problem);
    // False (with the reason added to `problem`) when the file cannot be moved.
    bool moveAside(std::string& problem);
    void close();
    bool step(sqlite3_stmt* statement);
    static int walCommitted(void* store, sqlite3* db, const char* name, int frames);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::unique_ptr<Checkpointer> checkpointer_;
    Cache cache_;
    // Entries written since the last successful flush (element pointers stay valid: the
    // cache never erases).
    std::vector<Cache::value_type*> dirty_;
};

}  // namespace engine
