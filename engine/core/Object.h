// Object: the reference-counted base of every engine object, with the autorelease pool
// that keeps freshly created objects alive until the end of the frame.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Object;

// Shared between an object and its weak handles; `target` becomes null when the object dies.
struct ObjectLife {
    Object* target = nullptr;
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain() { ++references_; }
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Hands one reference to the autorelease pool, which releases it when it is drained.
    Object* autorelease();
    int referenceCount() const { return references_; }

    // The life record that weak handles share; created on first use.
    const std::shared_ptr<ObjectLife>& life();

private:
    int references_ = 1;
    std::shared_ptr<ObjectLife> life_;
};

// Objects handed over by `autorelease`, released together once per frame.
class AutoreleasePool {
public:
    static AutoreleasePool& shared();

    void add(Object* object) { objects_.push_back(object); }
    // Releases everything added so far, including objects added while draining.
    void drain();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Object*> objects_;
};

// Allocates a T, runs `init(args...)` and autoreleases it; deletes it and returns null when
// the initialiser fails. This is the `create` convention of every node kind.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
