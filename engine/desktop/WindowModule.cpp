// WindowModule.cpp: finding the module beside the program or in the build, and loading it once.
#include "engine/desktop/WindowModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

// Locates a shared library, loads it once per process and looks up factories in it by name. The
// first call to windowModuleFactory runs loadModule over these places, the program's own directory
// before the build's path. The handle or the error text stays in statics, so later calls only do
// the lookup, and a failed load is not tried again.
std::vector<std::string> windowModulePlaces() {
    std::vector<std::string> places;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) places.push_back((program.parent_path() / TELLO_WINDOW_MODULE_NAME).string());
    places.emplace_back(TELLO_WINDOW_MODULE_BUILT);
    return places;
}

void* loadModule(const std::vector<std::string>& places, std::string* error) {
    for (const std::string& place : places) {
        std::error_code missing;
        // Only an absent file moves the search on. One that is present but fails to load ends it,
        // so that its own error is what gets reported.
        if (!fs::is_regular_file(place, missing)) continue;
        // Bound at once, so a module that does not fit this program fails here, not in a frame.
        if (void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        // Read once and kept, because dlerror clears its message when called.
        const char* why = ::dlerror();
        if (error) *error = why ? why : place + ": cannot be loaded";
        return nullptr;
    }
    if (error) {
        *error = "no " TELLO_WINDOW_MODULE_NAME " at";
        for (const std::string& place : places) *error += " " + place;
    }
    return nullptr;
}

void* windowModuleFactory(const char* name, std::string* error) {
    static std::once_flag loaded;
    static void* module = nullptr;
    static std::string problem;
    // Threads arriving during the first load wait here, so both statics are settled before they
    // are read below.
    std::call_once(loaded, [] {
        module = loadModule(windowModulePlaces(), &problem);
        if (!module) log("Window module cannot be loaded: %s", problem.c_str());
    });
    if (!module) {
        if (error) *error = "the window module cannot be loaded: " + problem;
        return nullptr;
    }
    void* factory = ::dlsym(module, name);
    if (!factory && error) *error = std::string("the window module has no ") + name;
    return factory;
}

}  // namespace engine
