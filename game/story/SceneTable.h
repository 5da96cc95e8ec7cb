// SceneTable: which story scene follows a won level — the panel's scene loaders to run, in
// order, for the index of the level just won.
#pragma once

#include <functional>
#include <string>
#include <vector>

class GlyphtalePanel;

struct SceneLoader {
    std::string name;
    std::function<void(GlyphtalePanel&)> run;
    // Every picture it shows, from its start to the scene's end.
    std::vector<std::string> pictures;
};

struct SceneRow {
    std::vector<SceneLoader> loaders;
    // Seconds after which the panel ends the scene itself; negative when a loader ends it.
    float endAfter = -1;
};

// No loaders when the level has no scene.
SceneRow sceneForLevel(int levelIndex);

// Every picture the scene after a level shows, from its first frame to its end, so that they
// can be decoded while the level is played; none when the level has no scene.
std::vector<std::string> scenePictures(int levelIndex);
