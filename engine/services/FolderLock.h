// FolderLock: an exclusive hold on a data folder for the life of the object, so that two
// processes never play on one folder at once (each would write the other's stores).
#pragma once

#include <string>

namespace engine {

class FolderLock {
public:
    // The file in the folder whose lock stands for the folder's; it stays there, empty.
    static constexpr const char* fileName = "runner.lock";

    // Takes the lock of the existing folder `folder`, without waiting for it.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Whether another process holds it (else, when not held, `problem` says why).
    bool inUse() const { return inUse_; }
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    bool inUse_ = false;
    std::string problem_;
};

}  // namespace engine
