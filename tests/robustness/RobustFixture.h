// RobustFixture: the game over the placeholder asset pack, linked file by file into a fresh
// asset folder so a test can replace or remove any one file; start-up through the application
// and the driver, the check that the router opened the home screen, and peak-memory readings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/GameFixture.h"

namespace robust {

namespace fs = std::filesystem;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what is at `path` (a link into the asset pack is removed, never written through).
inline void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    fs::remove(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Resident memory of this process in KiB, now and at its peak since the last reset.
struct Memory {
    static long readKb(const char* field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
        return -1;
    }
    static long currentKb() { return readKb("VmRSS:"); }
    static long peakKb() { return readKb("VmHWM:"); }
    // Sets the peak back to the current use.
    static void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
};

class GameRun : public gametest::GameTest {
protected:
    // Without the pack the asset folder holds only what the test writes (`shipDatabases`
    // writes through links, so it must not be used over the pack). `http` gives the game an
    // HTTP client with those options.
    explicit GameRun(bool withPack = true, std::optional<engine::HttpOptions> http = std::nullopt) : GameTest(http) {
        if (withPack) linkAssetPack();
    }

    // Every file of the pack as a link in the test's own asset folder.
    void linkAssetPack() {
        fs::path pack = TELLO_ASSET_DIR;
        ASSERT_TRUE(fs::is_directory(pack)) << "the asset pack is built first";
        for (const auto& item : fs::recursive_directory_iterator(pack)) {
            if (!item.is_regular_file()) continue;
            fs::path target = fs::path(assets()) / fs::relative(item.path(), pack);
            fs::create_directories(target.parent_path());
            fs::create_symlink(item.path(), target);
        }
    }
    std::string shippedFile(const std::string& path) const {
        return readFile(std::string(TELLO_ASSET_DIR) + "/" + path);
    }
    void replaceAsset(const std::string& path, const std::string& bytes) { writeFile(assets() + path, bytes); }
    void removeAsset(const std::string& path) { fs::remove(assets() + path); }

    // Launches the application as the engine does and runs the frames in which the router
    // opens its first panel.
    void start() {
        launch();
        driver.frames(3);
    }
    bool homeScreenShown() const { return driver.find("class=GTHome") != nullptr; }

    // Names in the writable directory that start with `prefix`.
    std::vector<std::string> writableFilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(writableDir)) {
            std::string name = item.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        return names;
    }
    // Whether some file the game moved aside holds exactly `bytes`.
    bool keptAside(const std::string& name, const std::string& bytes) const {
        for (const std::string& aside : writableFilesStartingWith(name + ".broken-"))
            if (readFile(writableDir + aside) == bytes) return true;
        return false;
    }
};

}  // namespace robust
