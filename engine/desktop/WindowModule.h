// WindowModule: the shared module that holds the desktop window and the mixer, loaded the first
// time one is opened. SDL and its libraries come with it, so a process that opens neither (a
// headless run, the JVM library, most tests) never loads them.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Where the module is looked for, in order: beside the running program, then where the build
// put it.
std::vector<std::string> windowModulePlaces();

// The first of `places` that is a file, loaded; null with `error` saying what failed (nothing
// at any place, or the loader's own message). Loading one already loaded gives it again.
void* loadModule(const std::vector<std::string>& places, std::string* error);

// The factory `name` of the window module, loaded from `windowModulePlaces()` at the first
// call and kept for the process; null with `error` set when it cannot be loaded (logged once,
// naming what failed) or lacks the factory.
void* windowModuleFactory(const char* name, std::string* error);

}  // namespace engine
