// HostBridge.cpp: JNI signatures and the registry of native entry points.
#include "engine/services/HostBridge.h"

#include <exception>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

// The one object type `readType` takes. Both the leading 'L' and the closing ';' are part of the
// comparison, so a longer class name does not match.
constexpr std::string_view stringClass = "Ljava/lang/String;";

// Reads one value kind at `at`, moving past it; absent for anything else.
std::optional<HostType> readType(const std::string& jni, std::size_t& at, bool allowVoid) {
    if (at >= jni.size()) return std::nullopt;
    switch (jni[at]) {
        case 'V':
            // Void stands only for a result: "(V)V" is refused here.
            if (!allowVoid) return std::nullopt;
            ++at;
            return HostType::Void;
        case 'I':
            ++at;
            return HostType::Int;
        case 'Z':
            ++at;
            return HostType::Bool;
        case 'D':
            ++at;
            return HostType::Double;
        case 'L':
            // `compare` stops at the end of the text, so a signature cut off inside the class name
            // is unequal, not read past its end.
            if (jni.compare(at, stringClass.size(), stringClass) != 0) return std::nullopt;
            at += stringClass.size();
            return HostType::String;
        default:
            return std::nullopt;
    }
}

// Matches the exact alternative with no conversion: an int does not pass for a Double. Nothing
// matches Void, which `parse` never lists as a parameter.
bool holds(const HostValue& value, HostType type) {
    switch (type) {
        case HostType::String:
            return std::holds_alternative<std::string>(value);
        case HostType::Int:
            return std::holds_alternative<int>(value);
        case HostType::Bool:
            return std::holds_alternative<bool>(value);
        case HostType::Double:
            return std::holds_alternative<double>(value);
        case HostType::Void:
            return false;
    }
    return false;
}

// Runs an entry point; whatever it throws is logged here, the edge the host calls through.
void runGuarded(const std::string& className, const std::string& method, const NativeEntryPoints::EntryPoint& entry,
                const HostArgs& args) {
    try {
        entry(args);
    } catch (const std::exception& error) {
        log("NativeEntryPoints: %s.%s threw %s", className.c_str(), method.c_str(), error.what());
    } catch (...) {
        log("NativeEntryPoints: %s.%s threw something that is not an exception", className.c_str(), method.c_str());
    }
}

}  // namespace

// `at` walks the text once. For "(Ljava/lang/String;I)Z" it starts at 1, the String takes it to
// 19, the Int to 20 where ')' ends the loop, and the result Z from 21 to 22, the full length.
std::optional<HostSignature> HostSignature::parse(const std::string& jni) {
    if (jni.empty() || jni[0] != '(') return std::nullopt;
    HostSignature signature;
    std::size_t at = 1;
    while (at < jni.size() && jni[at] != ')') {
        std::optional<HostType> type = readType(jni, at, false);
        if (!type) return std::nullopt;
        signature.parameters.push_back(*type);
    }
    // The loop also ends when the text runs out, as in "(I", which has no ')'.
    if (at >= jni.size()) return std::nullopt;
    ++at;
    std::optional<HostType> result = readType(jni, at, true);
    // Text left after the result, as in "(I)VI", makes the whole signature invalid.
    if (!result || at != jni.size()) return std::nullopt;
    signature.result = *result;
    return signature;
}

bool HostSignature::accepts(const HostArgs& args) const {
    // Checked first, since the loop indexes `parameters` by the positions of `args`.
    if (args.size() != parameters.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!holds(args[i], parameters[i])) return false;
    }
    return true;
}

// The type of each returned literal picks the variant's alternative, so 0.0 must stay a double for
// `holds` to see a Double.
HostValue emptyHostValue(HostType type) {
    switch (type) {
        case HostType::String:
            return std::string{};
        case HostType::Int:
            return 0;
        case HostType::Bool:
            return false;
        case HostType::Double:
            return 0.0;
        case HostType::Void:
            return std::monostate{};
    }
    return std::monostate{};
}

NativeEntryPoints& NativeEntryPoints::shared() {
    static NativeEntryPoints registry;
    return registry;
}

void NativeEntryPoints::add(const std::string& className, const std::string& method, EntryPoint entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty `entry` is stored too, but `has` and `invoke` then treat the name as missing.
    entries_[{className, method}] = std::move(entry);
}

bool NativeEntryPoints::invoke(const std::string& className, const std::string& method, const HostArgs& args) const {
    EntryPoint entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = entries_.find({className, method});
        if (found == entries_.end() || !found->second) return false;
        // A copy, so the function outlives a `clear` or a replacing `add` that comes while it
        // runs.
        entry = found->second;
    }
    // Outside the lock, so that an entry point may register or invoke others.
    if (Runtime::isMainThread()) {
        runGuarded(className, method, entry, args);
        return true;
    }
    // The task owns copies of everything, as the caller's references may be gone when it runs.
    // True here means queued, not yet run.
    if (Runtime::postToMainThread(
            [className, method, entry = std::move(entry), args] { runGuarded(className, method, entry, args); }))
        return true;
    log("NativeEntryPoints: no engine runtime; %s.%s refused", className.c_str(), method.c_str());
    return false;
}

bool NativeEntryPoints::has(const std::string& className, const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find({className, method});
    return found != entries_.end() && found->second;
}

void NativeEntryPoints::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calls that `invoke` has already copied or posted are not withdrawn by this.
    entries_.clear();
}

}  // namespace engine
