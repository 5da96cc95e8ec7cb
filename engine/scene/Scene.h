// Scene: the root of a node tree that the director runs; its size is the visible size.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    // Called by the director when the scene starts and stops running.
    void start() { enterTree(); }
    void finish() { exitTree(); }
};

}  // namespace engine
