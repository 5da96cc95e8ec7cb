// Weak: a handle to an object that reads as null once the object has been destroyed, so a
// member pointing at a node can never be dereferenced after the node is gone (InterfaceRef
// does the same for a pointer to an interface that an engine object may implement).
#pragma once

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* object) { reset(object); }  // NOLINT(google-explicit-constructor): reads like a pointer

    Weak& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        if (object) {
            life_ = static_cast<Object*>(object)->life();
        } else {
            life_.reset();
        }
    }

    T* get() const { return life_ && life_->target ? static_cast<T*>(life_->target) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::shared_ptr<ObjectLife> life_;
};

// A handle to an interface (a delegate, a data source) that reads as null once the object
// behind it, when it is an engine object (a panel), has been destroyed; a plain object it
// points at is the owner's to keep alive.
template <class T>
class InterfaceRef {
public:
    void reset(T* pointer) {
        pointer_ = pointer;
        auto* object = dynamic_cast<Object*>(pointer);
        tracked_ = object != nullptr;
        life_ = object;
    }
    T* get() const { return tracked_ && !life_ ? nullptr : pointer_; }

private:
    T* pointer_ = nullptr;
    bool tracked_ = false;
    Weak<Object> life_;
};

// A strong handle: retains the object for as long as the handle lives.
template <class T>
class Strong {
public:
    Strong() = default;
    Strong(T* object) : object_(object) {  // NOLINT(google-explicit-constructor)
        if (object_) object_->retain();
    }
    Strong(const Strong& other) : Strong(other.object_) {}
    Strong(Strong&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Strong& operator=(Strong other) {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Strong() {
        if (object_) object_->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace engine
