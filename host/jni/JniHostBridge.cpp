// JniHostBridge.cpp: static Java calls with cached look-ups, string conversion and exception checks.
#include "host/jni/JniHostBridge.h"

#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "host/jni/JniStrings.h"

namespace host {

namespace {

// Carries a call named by class, method and signature strings into a static Java method and turns
// the answer back into a host value. The call first checks its arguments against the parsed
// signature, then obtains the thread's JNI environment, resolves the class and after it the method
// id, converts the arguments, invokes, and clears whatever was thrown. Class and method caches are
// shared by the calling threads under one mutex, which is held for the map accesses and not across
// JNI calls. Cached classes are global references, so they outlive the call and the thread that
// found them.
constexpr jint jniVersion = JNI_VERSION_1_6;

// Detaches a thread that a bridge attached, when the thread ends.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        // Stays null on threads the JVM already knew, so those are not detached behind its back.
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment attachment;

// A mutable array because the name field of JavaVMAttachArgs is a plain char pointer.
char attachedThreadName[] = "tellosaur-native";

std::string describe(const std::string& className, const std::string& method, const std::string& signature) {
    return className + "." + method + " " + signature;
}

// ClassLoader.loadClass expects dots where FindClass expects slashes: com/tellosaur/host/Foo
// becomes com.tellosaur.host.Foo.
std::string dotted(std::string name) {
    for (char& c : name) {
        if (c == '/') c = '.';
    }
    return name;
}

}  // namespace

JNIEnv* JniHostBridge::attachedEnv(JavaVM* vm) {
    JNIEnv* env = nullptr;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), jniVersion);
    if (state == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; another state, such as an unsupported JNI
    // version, gives null.
    if (state != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{jniVersion, attachedThreadName, nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    // Recorded only after this code attached the thread itself, which arms the detach at thread
    // end.
    attachment.vm = vm;
    return env;
}

JniHostBridge::JniHostBridge(JavaVM* vm, std::string package, jobject classLoader)
    : vm_(vm), package_(std::move(package)) {
    if (!classLoader) return;
    JNIEnv* env = attachedEnv(vm_);
    if (!env) return;
    jclass loaderType = env->FindClass("java/lang/ClassLoader");
    if (loaderType) loadClass_ = env->GetMethodID(loaderType, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    // FindClass and GetMethodID report failure by a pending exception, which has to be cleared
    // before further JNI calls.
    if (std::optional<std::string> failure = takeException(env)) {
        engine::log("JniHostBridge: no class loader: %s", failure->c_str());
        loadClass_ = nullptr;
    }
    if (loaderType) env->DeleteLocalRef(loaderType);
    // The loader is kept only together with a usable loadClass id, so findClass can test
    // classLoader_ alone. Without it, findClass falls back to FindClass.
    if (loadClass_) classLoader_ = env->NewGlobalRef(classLoader);
}

JniHostBridge::~JniHostBridge() {
    JNIEnv* env = attachedEnv(vm_);
    if (!env) return;
    for (auto& [name, type] : classes_) {
        // Misses are cached as null and hold no reference.
        if (type) env->DeleteGlobalRef(type);
    }
    if (classLoader_) env->DeleteGlobalRef(classLoader_);
}

// Takes the throwable before clearing, since clearing drops it from the environment, and clears
// before asking for its text, since GetMethodID and method calls may not run with an exception
// pending. An exception without readable text still gives a generic one, so the result tells
// callers reliably that something was thrown.
std::optional<std::string> JniHostBridge::takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return std::nullopt;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "a Java exception";
    if (!thrown) return text;
    jclass type = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    if (toString) {
        auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // The toString of the exception can throw as well; the generic text then stands.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (described) {
            text = fromJavaString(env, described);
            env->DeleteLocalRef(described);
        }
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thrown);
    return text;
}

jclass JniHostBridge::findClass(JNIEnv* env, const std::string& className) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = classes_.find(className);
        // A cached miss also ends here, so a class that failed once is not searched for again by
        // this bridge.
        if (found != classes_.end()) return found->second;
    }
    // Looked up outside the lock: loading a class runs its static initialiser, which may
    // call back into the library.
    std::string path = package_ + "/" + className;
    jclass local = nullptr;
    if (classLoader_) {
        jstring name = toJavaString(env, dotted(path));
        if (name) {
            local = static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass_, name));
            env->DeleteLocalRef(name);
        }
    } else {
        local = env->FindClass(path.c_str());
    }
    // Covers both look-up routes and a failed name string; the outcome is read from local being
    // null.
    takeException(env);
    jclass global = nullptr;
    if (local) {
        // A local reference is valid only in its own thread and frame, so the cache needs a global
        // one.
        global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto [entry, added] = classes_.emplace(className, global);
    // Two threads can miss the cache together. The first entry stays, and the later thread frees
    // its duplicate and returns the stored reference.
    if (!added && global) env->DeleteGlobalRef(global);
    return entry->second;
}

jmethodID JniHostBridge::findMethod(JNIEnv* env, jclass type, const std::string& className, const std::string& method,
                                    const std::string& signature) {
    // The signature is part of the key, so overloads of one method get separate entries.
    auto key = std::make_tuple(className, method, signature);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = methods_.find(key);
        if (found != methods_.end()) return found->second;
    }
    jmethodID id = env->GetStaticMethodID(type, method.c_str(), signature.c_str());
    // A missing method leaves NoSuchMethodError pending; it is cleared here and the null is
    // cached.
    if (takeException(env)) id = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // If another thread stored the id meanwhile, emplace keeps that entry. Ids are not references,
    // so nothing has to be released; they stay valid because the cached global reference keeps the
    // class loaded.
    return methods_.emplace(std::move(key), id).first->second;
}

engine::HostValue JniHostBridge::call(const std::string& className, const std::string& method,
                                      const std::string& signature, const engine::HostArgs& args) {
    std::optional<engine::HostSignature> parsed = engine::HostSignature::parse(signature);
    if (!parsed) {
        engine::log("JniHostBridge: not a signature the bridge carries: %s",
                    describe(className, method, signature).c_str());
        return std::monostate{};
    }
    engine::HostValue empty = engine::emptyHostValue(parsed->result);
    if (!parsed->accepts(args)) {
        engine::log("JniHostBridge: arguments do not fit %s", describe(className, method, signature).c_str());
        return empty;
    }
    JNIEnv* env = attachedEnv(vm_);
    if (!env) {
        engine::log("JniHostBridge: this thread cannot be attached to the JVM");
        return empty;
    }
    // Most JNI functions may not be called while an exception is pending, so one left by the
    // caller's earlier JNI work is removed first.
    if (std::optional<std::string> earlier = takeException(env)) {
        engine::log("JniHostBridge: cleared an exception pending before %s: %s",
                    describe(className, method, signature).c_str(), earlier->c_str());
    }
    // Every local reference of the call goes with this frame, which matters on native
    // threads, where nothing else would free them.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 8) != JNI_OK) {
        takeException(env);
        engine::log("JniHostBridge: no room for local references in %s",
                    describe(className, method, signature).c_str());
        return empty;
    }

    // Stays the empty value on every failing path below and is replaced only after a call that
    // threw nothing.
    engine::HostValue result = empty;
    jclass type = findClass(env, className);
    jmethodID id = type ? findMethod(env, type, className, method, signature) : nullptr;
    if (!type) {
        engine::log("JniHostBridge: no host class %s/%s", package_.c_str(), className.c_str());
    } else if (!id) {
        engine::log("JniHostBridge: no host method %s", describe(className, method, signature).c_str());
    } else {
        std::vector<jvalue> values(args.size());
        std::optional<std::string> failure;
        for (std::size_t i = 0; i < args.size() && !failure; ++i) {
            switch (parsed->parameters[i]) {
                case engine::HostType::String:
                    // The new string is a local reference, released with the frame.
                    values[i].l = toJavaString(env, std::get<std::string>(args[i]));
                    // Ends the loop through its condition, so the Java method is not called with a
                    // missing argument.
                    if (!values[i].l) failure = takeException(env).value_or("no Java string");
                    break;
                case engine::HostType::Int:
                    values[i].i = std::get<int>(args[i]);
                    break;
                case engine::HostType::Bool:
                    values[i].z = std::get<bool>(args[i]) ? JNI_TRUE : JNI_FALSE;
                    break;
                case engine::HostType::Double:
                    values[i].d = std::get<double>(args[i]);
                    break;
                case engine::HostType::Void:
                    break;
            }
        }
        if (!failure) {
            engine::HostValue answer;
            jobject text = nullptr;
            switch (parsed->result) {
                case engine::HostType::Void:
                    env->CallStaticVoidMethodA(type, id, values.data());
                    break;
                case engine::HostType::Bool:
                    answer = env->CallStaticBooleanMethodA(type, id, values.data()) != JNI_FALSE;
                    break;
                case engine::HostType::Int:
                    answer = static_cast<int>(env->CallStaticIntMethodA(type, id, values.data()));
                    break;
                case engine::HostType::Double:
                    answer = static_cast<double>(env->CallStaticDoubleMethodA(type, id, values.data()));
                    break;
                case engine::HostType::String:
                    text = env->CallStaticObjectMethodA(type, id, values.data());
                    break;
            }
            // Checked before the returned object is touched, because the string conversion makes
            // JNI calls of its own.
            failure = takeException(env);
            if (!failure) {
                result = parsed->result == engine::HostType::String
                             ? engine::HostValue(fromJavaString(env, static_cast<jstring>(text)))
                             : answer;
            }
        }
        if (failure) {
            engine::log("JniHostBridge: %s threw %s", describe(className, method, signature).c_str(), failure->c_str());
        }
    }
    // Nothing has to be carried out of the frame, as the result is already a C++ value.
    env->PopLocalFrame(nullptr);
    return result;
}

}  // namespace host
