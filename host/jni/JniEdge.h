// JniEdge: the edge of every exported native function. Nothing thrown inside one crosses into
// the JVM (unwinding through Java frames is undefined behaviour): it is logged with the
// function's Java class and name, and the function answers its neutral value (nothing, false,
// null).
#pragma once

#include <exception>
#include <string_view>

namespace host {

// The log line for what escaped the native `className.method`.
void reportEscaped(std::string_view className, std::string_view method, const std::exception_ptr& error) noexcept;

template <typename Body>
void guarded(std::string_view className, std::string_view method, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        reportEscaped(className, method, std::current_exception());
    }
}

template <typename Result, typename Body>
Result guarded(std::string_view className, std::string_view method, Result neutral, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        reportEscaped(className, method, std::current_exception());
    }
    return neutral;
}

}  // namespace host
