// FileFaults.cpp: the process-wide fault plan, and the SQLite file layer that consults it.
#include "engine/services/FileFaults.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace engine {

// Decides whether a file step should fail, and puts that decision in front of both the engine's
// own writers and SQLite. One installed plan is shared by the process: fileStepFails and the
// SQLite wrappers both reach it through stepFails, which asks the plan's consult. The SQLite side
// is a VFS whose file objects carry the default VFS's file behind them, so a call is either
// answered with an error here or forwarded to that inner file. routeSqliteThroughFileFaults has to
// run before a connection is opened for its files to be wrapped, while a plan can be installed or
// removed at any time.
FileFaultPlan::FileFaultPlan(FileStep step, int nth, std::string pathPart, FaultAction action)
    : step_(step), nth_(nth), pathPart_(std::move(pathPart)), action_(action) {}

int FileFaultPlan::seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

bool FileFaultPlan::fired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
}

// The step kind and path are compared before the lock because those members are const; only the
// counters need it. Steps that do not match leave seen_ untouched, so nth counts matching steps
// alone.
bool FileFaultPlan::consult(FileStep step, const char* path) {
    if (step != step_) return false;
    // A null path matches only a plan with an empty pathPart_, which also keeps strstr from being
    // given null.
    if (!pathPart_.empty() && (!path || std::strstr(path, pathPart_.c_str()) == nullptr)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    ++seen_;
    // With nth_ 3, Fail hits on the third matching step and lets the fourth through, while
    // FailOnward hits on the third, fourth and all later ones. With nth_ 0 nothing hits, yet seen_
    // still grows.
    bool hit = nth_ > 0 && (seen_ == nth_ || (action_ == FaultAction::FailOnward && seen_ > nth_));
    if (!hit) return false;
    fired_ = true;
    // _exit runs no destructors or atexit handlers and flushes no stdio buffers, so files stay as
    // the steps before this one left them.
    if (action_ == FaultAction::Exit) ::_exit(86);
    // Callers log strerror(errno) after a failed step, so it must be set here, where no system
    // call has done so.
    errno = step == FileStep::Write ? ENOSPC : EIO;
    return true;
}

namespace {

// Lets stepFails return without taking planMutex while no plan is installed. It is only a hint:
// installed is checked again under the lock, as the plan may be removed in between.
std::atomic<bool> armed{false};
std::mutex planMutex;
FileFaultPlan* installed = nullptr;  // guarded by planMutex

// planMutex stays held during consult, so setFileFaultPlan cannot return while a thread is still
// using the old plan, and the caller may then destroy it. The plan's own mutex is taken inside
// this one, never the other way round.
bool stepFails(FileStep step, const char* path) {
    if (!armed.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(planMutex);
    return installed && installed->consult(step, path);
}

// The SQLite layer: each file wraps one of the default layer's files, which sits right after
// it in the same allocation; every call is passed on, writes and syncs ask the plan first.
struct FaultFile {
    // Must stay the first member: SQLite passes a sqlite3_file pointer, which is cast to
    // FaultFile.
    sqlite3_file base;
    sqlite3_file* real;
    const char* path;  // SQLite keeps the name alive until the file is closed
};

sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
sqlite3_file* realFile(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }
const sqlite3_io_methods* realMethods(sqlite3_file* file) { return realFile(file)->pMethods; }

int faultClose(sqlite3_file* file) {
    int rc = realMethods(file)->xClose(realFile(file));
    file->pMethods = nullptr;
    return rc;
}
int faultRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return realMethods(file)->xRead(realFile(file), buffer, amount, offset);
}
int faultWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    // Asked before forwarding, so a failed write leaves the real file unchanged. SQLITE_FULL is
    // SQLite's counterpart of the ENOSPC that consult sets.
    if (stepFails(FileStep::Write, reinterpret_cast<FaultFile*>(file)->path)) return SQLITE_FULL;
    return realMethods(file)->xWrite(realFile(file), buffer, amount, offset);
}
int faultTruncate(sqlite3_file* file, sqlite3_int64 size) { return realMethods(file)->xTruncate(realFile(file), size); }
int faultSync(sqlite3_file* file, int flags) {
    if (stepFails(FileStep::Sync, reinterpret_cast<FaultFile*>(file)->path)) return SQLITE_IOERR_FSYNC;
    return realMethods(file)->xSync(realFile(file), flags);
}
int faultFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realMethods(file)->xFileSize(realFile(file), size);
}
int faultLock(sqlite3_file* file, int level) { return realMethods(file)->xLock(realFile(file), level); }
int faultUnlock(sqlite3_file* file, int level) { return realMethods(file)->xUnlock(realFile(file), level); }
int faultCheckReservedLock(sqlite3_file* file, int* result) {
    return realMethods(file)->xCheckReservedLock(realFile(file), result);
}
int faultFileControl(sqlite3_file* file, int op, void* argument) {
    return realMethods(file)->xFileControl(realFile(file), op, argument);
}
int faultSectorSize(sqlite3_file* file) { return realMethods(file)->xSectorSize(realFile(file)); }
int faultDeviceCharacteristics(sqlite3_file* file) { return realMethods(file)->xDeviceCharacteristics(realFile(file)); }
int faultShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    // The shared-memory methods exist only from version 2 of the io methods. The table below
    // declares version 3 for every file, so the inner file's version has to be checked here before
    // its pointer is used.
    if (realMethods(file)->iVersion < 2) return SQLITE_IOERR_SHMMAP;
    return realMethods(file)->xShmMap(realFile(file), region, size, extend, memory);
}
int faultShmLock(sqlite3_file* file, int offset, int count, int flags) {
    if (realMethods(file)->iVersion < 2) return SQLITE_IOERR_SHMLOCK;
    return realMethods(file)->xShmLock(realFile(file), offset, count, flags);
}
void faultShmBarrier(sqlite3_file* file) {
    if (realMethods(file)->iVersion >= 2) realMethods(file)->xShmBarrier(realFile(file));
}
int faultShmUnmap(sqlite3_file* file, int deleteFlag) {
    if (realMethods(file)->iVersion < 2) return SQLITE_OK;
    return realMethods(file)->xShmUnmap(realFile(file), deleteFlag);
}
int faultFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
    if (realMethods(file)->iVersion < 3) {
        *pointer = nullptr;
        // SQLITE_OK with a null pointer tells SQLite that no mapping is available, and it falls
        // back to xRead.
        return SQLITE_OK;
    }
    return realMethods(file)->xFetch(realFile(file), offset, amount, pointer);
}
int faultUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    if (realMethods(file)->iVersion < 3) return SQLITE_OK;
    return realMethods(file)->xUnfetch(realFile(file), offset, pointer);
}

const sqlite3_io_methods faultMethods = {
    3,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    faultFetch,
    faultUnfetch,
};

int faultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* wrapper = reinterpret_cast<FaultFile*>(file);
    // The inner file starts directly after the wrapper, in the space that szOsFile reserves for
    // it.
    wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
    wrapper->path = name;
    int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, wrapper->real, flags, outFlags);
    // SQLite closes only files whose methods are set.
    file->pMethods = rc == SQLITE_OK && wrapper->real->pMethods ? &faultMethods : nullptr;
    return rc;
}
int faultDelete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDirectory);
}
int faultAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, result);
}
int faultFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
void* faultDlOpen(sqlite3_vfs* vfs, const char* name) { return realVfs(vfs)->xDlOpen(realVfs(vfs), name); }
void faultDlError(sqlite3_vfs* vfs, int size, char* out) { realVfs(vfs)->xDlError(realVfs(vfs), size, out); }
void (*faultDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void faultDlClose(sqlite3_vfs* vfs, void* handle) { realVfs(vfs)->xDlClose(realVfs(vfs), handle); }
int faultRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}
int faultSleep(sqlite3_vfs* vfs, int microseconds) { return realVfs(vfs)->xSleep(realVfs(vfs), microseconds); }
int faultCurrentTime(sqlite3_vfs* vfs, double* now) { return realVfs(vfs)->xCurrentTime(realVfs(vfs), now); }
int faultGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    // An absent xGetLastError is answered with 0, meaning no error code to report.
    return realVfs(vfs)->xGetLastError ? realVfs(vfs)->xGetLastError(realVfs(vfs), size, out) : 0;
}
int faultCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), now);
}

}  // namespace

void setFileFaultPlan(FileFaultPlan* plan) {
    std::lock_guard<std::mutex> lock(planMutex);
    // Both values change under planMutex, so installing waits for a consult in progress. Passing
    // null disarms the quick check as well.
    installed = plan;
    armed.store(plan != nullptr, std::memory_order_release);
}

bool fileStepFails(FileStep step, const std::string& path) { return stepFails(step, path.c_str()); }

void routeSqliteThroughFileFaults() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        // xCurrentTimeInt64, forwarded below, exists only from version 2. Without a suitable
        // default VFS nothing is registered, and later calls do not try again, since the once flag
        // is spent.
        if (!real || real->iVersion < 2) return;
        // Static because SQLite keeps the pointer after registration instead of copying the
        // structure.
        static sqlite3_vfs layer{};
        layer.iVersion = 2;
        // SQLite allocates this many bytes for each file: the wrapper plus whatever the default
        // VFS needs for its own.
        layer.szOsFile = static_cast<int>(sizeof(FaultFile)) + real->szOsFile;
        layer.mxPathname = real->mxPathname;
        layer.zName = "tello-file-faults";
        // The forwarding functions get the default VFS back from here through realVfs.
        layer.pAppData = real;
        layer.xOpen = faultOpen;
        layer.xDelete = faultDelete;
        layer.xAccess = faultAccess;
        layer.xFullPathname = faultFullPathname;
        layer.xDlOpen = faultDlOpen;
        layer.xDlError = faultDlError;
        layer.xDlSym = faultDlSym;
        layer.xDlClose = faultDlClose;
        layer.xRandomness = faultRandomness;
        layer.xSleep = faultSleep;
        layer.xCurrentTime = faultCurrentTime;
        layer.xGetLastError = faultGetLastError;
        layer.xCurrentTimeInt64 = faultCurrentTimeInt64;
        // The 1 makes this layer the default, so connections that name no VFS go through it. The
        // real one was looked up earlier, so the layer never forwards to itself.
        sqlite3_vfs_register(&layer, 1);
    });
}

}  // namespace engine
