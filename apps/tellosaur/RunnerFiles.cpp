// RunnerFiles.cpp: bounded reading of regular files and writes that report their failure.
#include "apps/tellosaur/RunnerFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace runner {

namespace {

std::string reason(int error) { return std::strerror(error); }

// Closes the descriptor when it goes; `close` reports a failure of its own.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> readInputFile(const std::string& path, std::string& why) {
    // Without O_NONBLOCK opening a FIFO waits for a writer; the type is judged on what was opened.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        why = reason(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        why = reason(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = std::string("larger than ") + inputFileLimitText;
    if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > inputFileLimit) {
        why = tooLarge;
        return std::nullopt;
    }
    // The file may grow while it is read: one byte past the limit is enough to tell.
    std::string text(inputFileLimit + 1, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = ::read(file.get(), text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = reason(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (length > inputFileLimit) {
        why = tooLarge;
        return std::nullopt;
    }
    text.resize(length);
    text.shrink_to_fit();
    return text;
}

bool writeOutputFile(const std::string& path, const std::string& bytes, std::string& why) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    if (error) {
        why = error.message();
        return false;
    }
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        why = reason(errno);
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<std::size_t>(put);
    }
    const int writeError = errno;
    const bool complete = written == bytes.size();
    if (file.close() && complete) return true;
    why = reason(complete ? errno : writeError);
    // A torn file is worse than none; a device or a FIFO stays as it is.
    if (regular) ::unlink(path.c_str());
    return false;
}

}  // namespace runner
