// NativeEntryPoints: the library's native entry points — the functions the host calls back,
// one per row of the host contract — registered in the engine's table. The JNI exports and
// the desktop host both invoke them through that table, so both paths run one piece of code,
// on the main thread.
#pragma once

#include <string>

#include "engine/services/HostBridge.h"

namespace entrypoints {

// Registers every entry point (once; later calls do nothing).
void registerAll();

// Lenient readers of host arguments: a number given as text still reads as a number, and a
// missing or unreadable argument reads as the empty value. Every number is range-checked
// before it is converted: a whole number outside int's range, NaN or an infinity reads as 0,
// with a log line.
std::string text(const engine::HostArgs& args, std::size_t index);
int integer(const engine::HostArgs& args, std::size_t index);
double real(const engine::HostArgs& args, std::size_t index);
bool flag(const engine::HostArgs& args, std::size_t index);

}  // namespace entrypoints
