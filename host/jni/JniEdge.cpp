// JniEdge.cpp: the log line for an exception stopped at the JNI edge.
#include "host/jni/JniEdge.h"

#include "engine/core/Log.h"

namespace host {

// Rethrows the captured exception to recover its type, then logs the Java class and method, with
// what() for a standard exception.
void reportEscaped(std::string_view className, std::string_view method, const std::exception_ptr& error) noexcept {
    // The precision in %.*s must be an int, and a string_view need not end in a null byte.
    const int classLength = static_cast<int>(className.size()), methodLength = static_cast<int>(method.size());
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        engine::log("JniEntryPoints: %.*s.%.*s threw %s", classLength, className.data(), methodLength, method.data(),
                    e.what());
    } catch (...) {
        engine::log("JniEntryPoints: %.*s.%.*s threw something that is not an exception", classLength, className.data(),
                    methodLength, method.data());
    }
}

}  // namespace host
