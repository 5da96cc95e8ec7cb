// HostBridge: calls into the host's Java classes (static methods by class name, method name
// and JNI signature), and the registry of the library's native entry points that the host
// calls back. The desktop host answers in-process; a JNI bridge plugs in behind the same seam.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using HostValue = std::variant<std::monostate, std::string, int, bool, double>;
using HostArgs = std::vector<HostValue>;

// The value kinds that cross the bridge: JNI's V, Ljava/lang/String;, I, Z and D.
enum class HostType { Void, String, Int, Bool, Double };

// A JNI method signature such as "(Ljava/lang/String;I)Z", read into value kinds.
struct HostSignature {
    std::vector<HostType> parameters;
    HostType result = HostType::Void;

    // Absent when the text is not a signature or names a kind the bridge does not carry.
    static std::optional<HostSignature> parse(const std::string& jni);
    // Whether `args` has one value of the right kind per parameter.
    bool accepts(const HostArgs& args) const;
};

// The empty answer of a kind: monostate, "", 0, false or 0.0.
HostValue emptyHostValue(HostType type);

// One implementation per host (the desktop host, the JNI bridge). Class names are the short
// Java class names ("FirebaseManager"); an implementation resolves them inside its package.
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

// The library's native entry points, by short Java class name and method name, as the host
// sees them. The game registers them at start-up; a host delivers its callbacks through
// `invoke`, from any thread. An entry point always runs on the runtime's main thread, where
// all game state lives: at once when invoked there, else posted to the main-thread queue for
// the start of the next frame. Without a runtime it refuses, with a log line. What it throws
// is logged and goes no further, so no exception ever reaches the host.
class NativeEntryPoints {
public:
    using EntryPoint = std::function<void(const HostArgs&)>;

    static NativeEntryPoints& shared();
    // Replaces an entry point of the same class and method.
    void add(const std::string& className, const std::string& method, EntryPoint entry);
    // False when no such entry point exists or no runtime runs.
    bool invoke(const std::string& className, const std::string& method, const HostArgs& args) const;
    bool has(const std::string& className, const std::string& method) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, EntryPoint> entries_;
};

}  // namespace engine
