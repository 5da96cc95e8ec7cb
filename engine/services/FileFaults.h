// FileFaults: a test seam that makes one chosen step of the engine's file writing fail — the
// Nth write, sync or rename — so tests can show every writer keeps the previous state readable.
// With no plan installed (always, outside tests) a step costs one atomic load.
#pragma once

#include <mutex>
#include <string>

namespace engine {

enum class FileStep { Write, Sync, Rename };

// What happens at the chosen step.
enum class FaultAction {
    Fail,        // that one step fails (a full disk for a write, an I/O error otherwise)
    FailOnward,  // that step and every later one of its kind fail, as a disk that stays full
    Exit,        // the process ends there at once, as if killed (for tests that fork)
};

// Counts the steps of one kind on paths that contain `pathPart` (every path when empty) and
// acts at the `nth` of them, counted from 1; an `nth` of 0 only counts. Safe to consult from
// any thread.
class FileFaultPlan {
public:
    FileFaultPlan(FileStep step, int nth, std::string pathPart = {}, FaultAction action = FaultAction::Fail);

    // Steps of the plan's kind seen so far on matching paths, failed ones included.
    int seen() const;
    // Whether a step has failed (or would have ended the process).
    bool fired() const;

    // The writers' question: true when this step must fail; sets errno as the disk would.
    bool consult(FileStep step, const char* path);

private:
    const FileStep step_;
    const int nth_;
    const std::string pathPart_;
    const FaultAction action_;
    mutable std::mutex mutex_;
    int seen_ = 0;
    bool fired_ = false;
};

// Installs the plan for the whole process; null removes it. Once this returns, no writer
// touches the plan that was installed before.
void setFileFaultPlan(FileFaultPlan* plan);

// Consulted by the engine's writers (FileSystem::writeAtomically, downloads) before each step.
bool fileStepFails(FileStep step, const std::string& path);

// Makes SQLite's file writes and syncs consult the plan too (the settings store, the level
// database): registers, once, a file layer over SQLite's default one and makes it the default.
// Connections opened before the call are not affected.
void routeSqliteThroughFileFaults();

// Installs a plan for one scope.
class ScopedFileFaults {
public:
    explicit ScopedFileFaults(FileFaultPlan& plan) { setFileFaultPlan(&plan); }
    ~ScopedFileFaults() { setFileFaultPlan(nullptr); }
    ScopedFileFaults(const ScopedFileFaults&) = delete;
    ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;
};

}  // namespace engine
