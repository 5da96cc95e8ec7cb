// StoredSettings.cpp: the runtime's settings store.
#include "game/app/StoredSettings.h"

#include "engine/runtime/Runtime.h"

namespace storedSettings {

engine::SettingsStore* store() { return engine::Runtime::current().settings(); }

}  // namespace storedSettings
