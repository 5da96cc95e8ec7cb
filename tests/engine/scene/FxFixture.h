// FxFixture: a headless runtime whose asset root is a fresh temporary folder, for the tests of
// frame animations, particle systems and skeletons, and a canvas that records what is drawn.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeadlessFixture.h"
#include "engine/core/Log.h"
#include "engine/services/FileSystem.h"
#include "engine/services/Image.h"
#include "engine/services/PropertyList.h"
#include "support/Pictures.h"
#include "support/RecordingCanvas.h"
#include "support/TemporaryFolder.h"

namespace engine::testing {

class AssetFolderTest : public HeadlessTest {
protected:
    AssetFolderTest() {
        runtime.setFiles(
            std::make_unique<FileSystem>(std::vector<std::string>{folder.path()}, folder.path() + "/writable"));
    }

    // Writes a file under the asset root; `name` is relative to it.
    void writeBytes(const std::string& name, const Bytes& bytes) {
        auto full = std::filesystem::path(folder.path()) / name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeText(const std::string& name, const std::string& text) {
        writeBytes(name, Bytes(text.begin(), text.end()));
    }
    // An opaque white picture.
    void writePicture(const std::string& name, int width, int height) {
        writeBytes(name, encodePng(filledImage(width, height, {255, 255, 255, 255})));
    }
    void writePlist(const std::string& name, const Value& value, PropertyListFormat format = PropertyListFormat::Xml) {
        writeBytes(name, serializePropertyList(value, format));
    }

    // Everything the running scene draws in one pass.
    std::vector<DrawCall> drawScene() {
        RecordingCanvas canvas;
        runtime.director().drawScene(canvas);
        return canvas.images;
    }

    TemporaryFolder folder{"tello-fx"};
    LogCapture logs;
};

}  // namespace engine::testing
