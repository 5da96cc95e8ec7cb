// JniHostBridge: the host bridge inside a real JVM — calls the host's static Java methods
// through JNI from any thread, with strings as UTF-8 on our side and Java exceptions caught.
#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/services/HostBridge.h"

namespace host {

// Classes are found by short name inside one package; classes and method ids are looked up
// once and cached (misses too). Any failure — no such class or method, arguments that do not
// fit the signature, a Java exception — gives the empty value of the signature's result and a
// log line, and leaves no exception pending. A thread that is not attached to the JVM is
// attached on its first call and detached when it ends.
class JniHostBridge final : public engine::HostBridge {
public:
    // `package` is in JNI form ("com/tellosaur/host"). With a class loader (a local or global
    // reference; the bridge keeps its own), classes are loaded through it, which works from
    // any thread; without, JNI's FindClass is used, which sees only the system class path
    // from threads that the JVM did not start.
    JniHostBridge(JavaVM* vm, std::string package, jobject classLoader = nullptr);
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    engine::HostValue call(const std::string& className, const std::string& method, const std::string& signature,
                           const engine::HostArgs& args) override;

    // The JNI environment of the calling thread, attaching the thread when it is not yet;
    // null when the JVM refuses.
    static JNIEnv* attachedEnv(JavaVM* vm);

private:
    jclass findClass(JNIEnv* env, const std::string& className);
    jmethodID findMethod(JNIEnv* env, jclass type, const std::string& className, const std::string& method,
                         const std::string& signature);
    // Clears a pending exception; its text for the log, empty when there was none.
    static std::optional<std::string> takeException(JNIEnv* env);

    JavaVM* vm_;
    std::string package_;
    jobject classLoader_ = nullptr;
    jmethodID loadClass_ = nullptr;
    std::mutex mutex_;
    // Global references; null for a class that could not be found.
    std::unordered_map<std::string, jclass> classes_;
    // Null for a method that could not be found.
    std::map<std::tuple<std::string, std::string, std::string>, jmethodID> methods_;
};

}  // namespace host
