// StoredSettings: the running game's settings store, for the parts of the game that keep
// their state there. It is null while the runtime has none installed.
#pragma once

namespace engine {
class SettingsStore;
}

namespace storedSettings {

engine::SettingsStore* store();

}  // namespace storedSettings
