// HostBridge: calls into the host's Java classes (static methods by class name, method name
// and JNI signature), and the registry of the library's native entry points that the host
// calls back. The desktop host answers in-process; a JNI bridge plugs in behind the same seam.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using HostValue = std::variant<std::monostate, std::string, int, bool, double>;
using HostArgs = std::vector<HostValue>;

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // Calls a static method; the result is empty (monostate, "", false) when the host has
    // no such method or it fails.
    virtual HostValue call(const std::string& className, const std::string& method, const std::string& signature,
                           const HostArgs& args) = 0;

    void callVoid(const std::string& className, const std::string& method, const std::string& signature,
                  const HostArgs& args = {}) {
        call(className, method, signature, args);
    }
    bool callBool(const std::string& className, const std::string& method, const std::string& signature,
                  const HostArgs& args = {}) {
        HostValue v = call(className, method, signature, args);
        return std::holds_alternative<bool>(v) && std::get<bool>(v);
    }
    std::string callString(const std::string& className, const std::string& method, const std::string& signature,
                           const HostArgs& args = {}) {
        HostValue v = call(className, method, signature, args);
        return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string{};
    }
};

// The library's native entry points, by Java class and method name, as the host sees them.
class NativeEntryPoints {
public:
    using EntryPoint = std::function<void(const HostArgs&)>;

    static NativeEntryPoints& shared();
    void add(const std::string& className, const std::string& method, EntryPoint entry);
    // False when no such entry point exists.
    bool invoke(const std::string& className, const std::string& method, const HostArgs& args) const;
    bool has(const std::string& className, const std::string& method) const;

private:
    std::map<std::pair<std::string, std::string>, EntryPoint> entries_;
};

}  // namespace engine
