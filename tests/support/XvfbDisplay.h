// XvfbDisplay: a virtual X display for the tests of the desktop window — Xvfb started on a
// display number it picks itself, made the display SDL opens while alive, and stopped at the end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// True under CI (CI=true), where scripts/setup has installed Xvfb: a display that does not
// come up there is a broken set-up, and the test fails instead of skipping.
inline bool displayRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// For the leak checker of a test program that opens windows: SDL's video opens the system's
// D-Bus library, which keeps its global state until the process ends.
inline constexpr const char* windowLibraryLeaks = "leak:libdbus-1.so\n";

class XvfbDisplay {
public:
    // A screen of `width` x `height` pixels. `running()` is false, with `problem()` saying why,
    // when Xvfb is not installed or does not come up.
    XvfbDisplay(int width, int height) {
        std::string program = findProgram("Xvfb");
        if (program.empty()) {
            problem_ = "Xvfb is not installed (scripts/setup installs it)";
            return;
        }
        int ready[2];
        if (::pipe(ready) != 0) {
            problem_ = "no pipe for Xvfb";
            return;
        }
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string fd = std::to_string(ready[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server goes with the test process, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(ready[0]);
            int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, STDOUT_FILENO);
                ::dup2(quiet, STDERR_FILENO);
            }
            // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
            ::execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (pid_ < 0) {
            ::close(ready[0]);
            problem_ = "Xvfb cannot be started";
            return;
        }
        std::string number = readLine(ready[0]);
        ::close(ready[0]);
        if (number.empty()) {
            problem_ = "Xvfb did not come up";
            stop();
            return;
        }
        name_ = ":" + number;
        setEnv("DISPLAY", name_);
        setEnv("SDL_VIDEODRIVER", "x11");
        // SDL draws in software here: the display has no graphics card, and the OpenGL stand-in
        // that would take its place keeps memory that the leak checker reports.
        setEnv("SDL_RENDER_DRIVER", "software");
        setEnv("SDL_FRAMEBUFFER_ACCELERATION", "0");
    }

    ~XvfbDisplay() {
        stop();
        for (const auto& [name, old] : oldEnv_) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    const std::string& problem() const { return problem_; }

private:
    static std::string findProgram(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::stringstream folders(path ? path : "/usr/bin:/bin");
        for (std::string folder; std::getline(folders, folder, ':');) {
            std::string candidate = folder + "/" + name;
            if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        return {};
    }

    // The display number, or empty when the server closes the pipe (it failed) or takes too long.
    static std::string readLine(int fd) {
        std::string line;
        pollfd waiting{fd, POLLIN, 0};
        while (::poll(&waiting, 1, 30'000) > 0) {
            char c = 0;
            if (::read(fd, &c, 1) != 1) return {};
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    void setEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        oldEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
    std::vector<std::pair<std::string, std::optional<std::string>>> oldEnv_;
};

}  // namespace testsupport
