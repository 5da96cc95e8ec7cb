// Object.cpp: reference counting and the autorelease pool.
#include "engine/core/Object.h"

#include <cassert>

namespace engine {

// Objects start with one reference and delete themselves in release when the last is dropped;
// autorelease leaves that drop to the pool's drain. Destruction clears the shared life record,
// which weak handles may outlive.
Object::~Object() {
    if (life_) {
        life_->target = nullptr;
    }
}

void Object::release() {
    assert(references_ > 0);
    if (--references_ == 0) {
        delete this;
    }
}

Object* Object::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

const std::shared_ptr<ObjectLife>& Object::life() {
    if (!life_) {
        life_ = std::make_shared<ObjectLife>();
        life_->target = this;
    }
    return life_;
}

AutoreleasePool& AutoreleasePool::shared() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    while (!objects_.empty()) {
        std::vector<Object*> batch;
        // Swapped out first, since a release can run a destructor that autoreleases more, which
        // would grow the vector being walked.
        batch.swap(objects_);
        for (Object* object : batch) {
            object->release();
        }
    }
}

}  // namespace engine
