// Environment: what every test of this program shares — SQLite's files go through the fault
// plan, and temporary files live in memory when the machine offers it, as the tests sync often.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/services/FileFaults.h"

namespace {

const bool prepared = [] {
    engine::routeSqliteThroughFileFaults();
    struct stat st {};
    if (!std::getenv("TEST_TMPDIR") && ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) &&
        ::access("/dev/shm", W_OK) == 0) {
        ::setenv("TEST_TMPDIR", "/dev/shm/", 0);
        ::setenv("TMPDIR", "/dev/shm", 0);
    }
    return true;
}();

}  // namespace
