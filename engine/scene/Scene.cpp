// Scene.cpp: the root node.
#include "engine/scene/Scene.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"

namespace engine {

// Makes the root node, sized at init from the director's visible size at that moment.
Scene* Scene::create() { return createObject<Scene>(); }

bool Scene::init() {
    setContentSize(Runtime::current().director().visibleSize());
    return true;
}

}  // namespace engine
