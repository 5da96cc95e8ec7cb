// HarnessHooks.cpp: natives of the JVM harness's class com.tellosaur.host.HarnessNative, which
// let Java scenarios make host calls beside the game's, watch the host callbacks, look into
// the running game (its tree, its ad search order, the host methods it called), and read the
// log and the settings. Built into the JVM library only; the game never uses them.
//
// Like the library's own natives, each catches what is thrown inside it at its edge (JniEdge).
// Strings travel as byte[] in both directions here, so that a scenario sees the exact UTF-8
// bytes of the library's side (and can send bytes that are not UTF-8).
#include <jni.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/services/HostBridge.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Config.h"
#include "game/app/GameApplication.h"
#include "game/services/HostContract.h"
#include "game/services/LocalNotificationManager.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "host/desktop/DesktopHost.h"
#include "host/jni/JniEdge.h"
#include "host/jni/JniSession.h"
#include "host/jni/JniStrings.h"
#include "host/jni/RecordingHostBridge.h"

#if __has_include("com_tellosaur_host_HarnessNative.h")
#include "com_tellosaur_host_HarnessNative.h"
#endif

namespace {

std::mutex recordMutex;
std::vector<std::string> recordedEntries;
std::unique_ptr<engine::LogCapture> logCapture;

jbyteArray toBytes(JNIEnv* env, const std::string& bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (array && !bytes.empty())
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

std::string fromBytes(JNIEnv* env, jbyteArray array) {
    std::string bytes(static_cast<std::size_t>(env->GetArrayLength(array)), '\0');
    if (!bytes.empty())
        env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    return bytes;
}

bool isA(JNIEnv* env, jobject object, const char* className) {
    jclass type = env->FindClass(className);
    bool result = type && env->IsInstanceOf(object, type);
    if (type) env->DeleteLocalRef(type);
    return result;
}

// The boxing methods of java.lang do not throw; a failure here is a broken JVM, reported
// and cleared so that the scenario fails on the value rather than on a pending exception.
void reportException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
}

template <typename Result, typename Call>
Result unbox(JNIEnv* env, jobject object, const char* method, const char* signature, Call call) {
    jclass type = env->GetObjectClass(object);
    jmethodID id = env->GetMethodID(type, method, signature);
    env->DeleteLocalRef(type);
    auto value = (env->*call)(object, id);
    reportException(env);
    return static_cast<Result>(value);
}

jobject box(JNIEnv* env, const char* className, const char* signature, jvalue value) {
    jclass type = env->FindClass(className);
    jmethodID valueOf = env->GetStaticMethodID(type, "valueOf", signature);
    jobject boxed = env->CallStaticObjectMethodA(type, valueOf, &value);
    reportException(env);
    env->DeleteLocalRef(type);
    return boxed;
}

// byte[] (raw bytes), String, Integer, Boolean and Double; anything else reads as monostate.
engine::HostValue fromJava(JNIEnv* env, jobject object) {
    if (!object) return std::monostate{};
    if (isA(env, object, "[B")) return fromBytes(env, static_cast<jbyteArray>(object));
    if (isA(env, object, "java/lang/String")) return host::fromJavaString(env, static_cast<jstring>(object));
    if (isA(env, object, "java/lang/Integer"))
        return unbox<int>(env, object, "intValue", "()I", &JNIEnv::CallIntMethod);
    if (isA(env, object, "java/lang/Boolean"))
        return unbox<jboolean>(env, object, "booleanValue", "()Z", &JNIEnv::CallBooleanMethod) != JNI_FALSE;
    if (isA(env, object, "java/lang/Double"))
        return unbox<double>(env, object, "doubleValue", "()D", &JNIEnv::CallDoubleMethod);
    return std::monostate{};
}

// Strings as byte[]; null for monostate.
jobject toJava(JNIEnv* env, const engine::HostValue& value, bool stringsAsBytes = true) {
    jvalue v{};
    if (const auto* s = std::get_if<std::string>(&value))
        return stringsAsBytes ? static_cast<jobject>(toBytes(env, *s)) : host::toJavaString(env, *s);
    if (const auto* i = std::get_if<int>(&value)) {
        v.i = *i;
        return box(env, "java/lang/Integer", "(I)Ljava/lang/Integer;", v);
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        v.z = *b ? JNI_TRUE : JNI_FALSE;
        return box(env, "java/lang/Boolean", "(Z)Ljava/lang/Boolean;", v);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        v.d = *d;
        return box(env, "java/lang/Double", "(D)Ljava/lang/Double;", v);
    }
    return nullptr;
}

engine::HostArgs argsFromJava(JNIEnv* env, jobjectArray array) {
    engine::HostArgs args;
    jsize count = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < count; ++i) {
        jobject element = env->GetObjectArrayElement(array, i);
        args.push_back(fromJava(env, element));
        if (element) env->DeleteLocalRef(element);
    }
    return args;
}

jobjectArray newObjectArray(JNIEnv* env, jsize count, const char* className) {
    jclass type = env->FindClass(className);
    jobjectArray array = env->NewObjectArray(count, type, nullptr);
    env->DeleteLocalRef(type);
    return array;
}

jobjectArray toJavaStrings(JNIEnv* env, const std::vector<std::string>& lines) {
    jobjectArray array = newObjectArray(env, static_cast<jsize>(lines.size()), "java/lang/String");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        jstring line = host::toJavaString(env, lines[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
        env->DeleteLocalRef(line);
    }
    return array;
}

// The recording bridge the game calls through; null when no runtime runs on this thread.
host::RecordingHostBridge* gameBridge() {
    engine::Runtime* runtime = host::JniSession::shared().runtime();
    return runtime ? dynamic_cast<host::RecordingHostBridge*>(runtime->host()) : nullptr;
}

// The bridge behind the recording one, so that the harness's own calls do not count as the
// game's; the runtime's bridge itself when it records nothing.
engine::HostBridge* bridge() {
    if (host::RecordingHostBridge* recording = gameBridge()) return &recording->inner();
    engine::Runtime* runtime = host::JniSession::shared().runtime();
    return runtime ? runtime->host() : nullptr;
}

std::string rowText(const hostcontract::Method& row) {
    return std::string(row.className) + "." + std::string(row.method) + " " + std::string(row.signature);
}

std::string hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

// One argument of a recorded entry point: s:<hex of the bytes>, i:<n>, z:<true|false>,
// d:<shortest round-trip text>, or - for an empty value.
std::string describe(const engine::HostValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return "s:" + hex(*s);
    if (const auto* i = std::get_if<int>(&value)) return "i:" + std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&value)) return std::string("z:") + (*b ? "true" : "false");
    if (const auto* d = std::get_if<double>(&value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", *d);
        return std::string("d:") + text;
    }
    return "-";
}

// A sample value per parameter, different at each position, so that a mixed-up order shows.
engine::HostValue sample(engine::HostType type, std::size_t position) {
    switch (type) {
        case engine::HostType::String:
            return "arg" + std::to_string(position) + "-\xC3\xA9";
        case engine::HostType::Int:
            return static_cast<int>(100 + position);
        case engine::HostType::Bool:
            return position % 2 == 0;
        case engine::HostType::Double:
            return 0.5 + static_cast<double>(position);
        case engine::HostType::Void:
            break;
    }
    return std::monostate{};
}

}  // namespace

extern "C" {

JNIEXPORT jobject JNICALL Java_com_tellosaur_host_HarnessNative_hostCall(JNIEnv* env, jclass, jstring className,
                                                                         jstring method, jstring signature,
                                                                         jobjectArray args) {
    return host::guarded("HarnessNative", "hostCall", jobject{}, [&]() -> jobject {
        engine::HostBridge* host = bridge();
        if (!host) return nullptr;
        engine::HostValue result = host->call(host::fromJavaString(env, className), host::fromJavaString(env, method),
                                              host::fromJavaString(env, signature), argsFromJava(env, args));
        return toJava(env, result);
    });
}

JNIEXPORT jobject JNICALL Java_com_tellosaur_host_HarnessNative_hostCallOnNativeThread(
    JNIEnv* env, jclass, jstring className, jstring method, jstring signature, jobjectArray args) {
    return host::guarded("HarnessNative", "hostCallOnNativeThread", jobject{}, [&]() -> jobject {
        engine::HostBridge* host = bridge();
        if (!host) return nullptr;
        std::string cls = host::fromJavaString(env, className);
        std::string name = host::fromJavaString(env, method);
        std::string sig = host::fromJavaString(env, signature);
        engine::HostArgs values = argsFromJava(env, args);
        engine::HostValue result;
        // The thread ends (and detaches) before join returns.
        std::thread worker([&] { result = host->call(cls, name, sig, values); });
        worker.join();
        return toJava(env, result);
    });
}

// Calls every host method of the library once with sample arguments; for each, an Object[]
// {class, method, signature, Object[] arguments} with the strings as Java strings.
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_callEveryHostMethod(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "callEveryHostMethod", jobjectArray{}, [&]() -> jobjectArray {
        engine::HostBridge* host = bridge();
        jobjectArray rows =
            newObjectArray(env, static_cast<jsize>(hostcontract::hostMethods.size()), "java/lang/Object");
        if (!host) return rows;
        for (std::size_t r = 0; r < hostcontract::hostMethods.size(); ++r) {
            const hostcontract::Method& row = hostcontract::hostMethods[r];
            std::string cls(row.className), name(row.method), sig(row.signature);
            std::optional<engine::HostSignature> parsed = engine::HostSignature::parse(sig);
            engine::HostArgs args;
            if (parsed) {
                for (std::size_t i = 0; i < parsed->parameters.size(); ++i)
                    args.push_back(sample(parsed->parameters[i], i));
            }
            host->call(cls, name, sig, args);

            jobjectArray javaArgs = newObjectArray(env, static_cast<jsize>(args.size()), "java/lang/Object");
            for (std::size_t i = 0; i < args.size(); ++i) {
                jobject arg = toJava(env, args[i], false);
                env->SetObjectArrayElement(javaArgs, static_cast<jsize>(i), arg);
                env->DeleteLocalRef(arg);
            }
            jobjectArray entry = newObjectArray(env, 4, "java/lang/Object");
            jobject parts[3] = {host::toJavaString(env, cls), host::toJavaString(env, name),
                                host::toJavaString(env, sig)};
            for (int i = 0; i < 3; ++i) {
                env->SetObjectArrayElement(entry, i, parts[i]);
                env->DeleteLocalRef(parts[i]);
            }
            env->SetObjectArrayElement(entry, 3, javaArgs);
            env->DeleteLocalRef(javaArgs);
            env->SetObjectArrayElement(rows, static_cast<jsize>(r), entry);
            env->DeleteLocalRef(entry);
        }
        return rows;
    });
}

// From now on every host callback is recorded, on the thread it runs on, instead of reaching
// the game's entry point; returns the "Class.method" names of the library's table of
// callbacks. Each invocation is recorded as "Class.method main|other args...".
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_recordEntryPoints(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "recordEntryPoints", jobjectArray{}, [&]() -> jobjectArray {
        std::vector<std::string> names;
        names.reserve(hostcontract::nativeEntryPoints.size());
        for (const hostcontract::Method& row : hostcontract::nativeEntryPoints)
            names.push_back(std::string(row.className) + "." + std::string(row.method));
        host::JniSession::shared().setCallbackFilter(
            [](const std::string& className, const std::string& method, const engine::HostArgs& args) {
                std::string line =
                    className + "." + method + (host::JniSession::shared().onMainThread() ? " main" : " other");
                for (const engine::HostValue& arg : args) line += " " + describe(arg);
                std::lock_guard<std::mutex> lock(recordMutex);
                recordedEntries.push_back(line);
                return true;
            });
        return toJavaStrings(env, names);
    });
}

// Host callbacks reach the game's entry points again.
JNIEXPORT void JNICALL Java_com_tellosaur_host_HarnessNative_deliverToGame(JNIEnv*, jclass) {
    host::guarded("HarnessNative", "deliverToGame", [&] {
        host::JniSession::shared().setCallbackFilter(nullptr);
        std::lock_guard<std::mutex> lock(recordMutex);
        recordedEntries.clear();
    });
}

JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_takeEntryCalls(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "takeEntryCalls", jobjectArray{}, [&]() -> jobjectArray {
        std::vector<std::string> taken;
        {
            std::lock_guard<std::mutex> lock(recordMutex);
            taken.swap(recordedEntries);
        }
        return toJavaStrings(env, taken);
    });
}

// A callback by any class and method name, through the session as the exports deliver one.
JNIEXPORT void JNICALL Java_com_tellosaur_host_HarnessNative_deliver(JNIEnv* env, jclass, jstring className,
                                                                     jstring method, jobjectArray args) {
    host::guarded("HarnessNative", "deliver", [&] {
        host::JniSession::shared().deliver(host::fromJavaString(env, className), host::fromJavaString(env, method),
                                           argsFromJava(env, args));
    });
}

// The rows of the library's callback table that the game has not registered an entry point for.
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_unregisteredEntryPoints(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "unregisteredEntryPoints", jobjectArray{}, [&]() -> jobjectArray {
        std::vector<std::string> missing;
        for (const hostcontract::Method& row : hostcontract::nativeEntryPoints) {
            if (!engine::NativeEntryPoints::shared().has(std::string(row.className), std::string(row.method)))
                missing.push_back(rowText(row));
        }
        return toJavaStrings(env, missing);
    });
}

// The host contract's callbacks, as "Class.method signature".
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_libraryEntryPoints(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "libraryEntryPoints", jobjectArray{}, [&] {
        std::vector<std::string> rows;
        rows.reserve(hostcontract::nativeEntryPoints.size());
        for (const hostcontract::Method& row : hostcontract::nativeEntryPoints) rows.push_back(rowText(row));
        return toJavaStrings(env, rows);
    });
}

// The library's table of host methods, as "Class.method signature".
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_libraryHostMethods(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "libraryHostMethods", jobjectArray{}, [&]() -> jobjectArray {
        std::vector<std::string> rows;
        rows.reserve(hostcontract::hostMethods.size());
        for (const hostcontract::Method& row : hostcontract::hostMethods) rows.push_back(rowText(row));
        return toJavaStrings(env, rows);
    });
}

// The host methods the game has called since this runtime started, as "Class.method signature".
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_gameHostCalls(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "gameHostCalls", jobjectArray{}, [&]() -> jobjectArray {
        std::vector<std::string> calls;
        if (host::RecordingHostBridge* recording = gameBridge()) {
            std::set<std::string> called = recording->called();
            calls.assign(called.begin(), called.end());
        }
        return toJavaStrings(env, calls);
    });
}

// Only while no other thread logs: the capture's lines are read without the log's lock.
JNIEXPORT void JNICALL Java_com_tellosaur_host_HarnessNative_captureLog(JNIEnv*, jclass, jboolean on) {
    host::guarded("HarnessNative", "captureLog", [&] {
        if (on && !logCapture) {
            logCapture = std::make_unique<engine::LogCapture>();
            logCapture->setQuiet(true);
        } else if (!on) {
            logCapture.reset();
        }
    });
}

JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_takeLog(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "takeLog", jobjectArray{}, [&]() -> jobjectArray {
        std::vector<std::string> lines;
        if (logCapture) {
            lines = logCapture->lines();
            logCapture->clear();
        }
        return toJavaStrings(env, lines);
    });
}

// The text setting under `key` as bytes; null when no runtime runs on this thread.
JNIEXPORT jbyteArray JNICALL Java_com_tellosaur_host_HarnessNative_settingString(JNIEnv* env, jclass, jstring key) {
    return host::guarded("HarnessNative", "settingString", jbyteArray{}, [&]() -> jbyteArray {
        engine::Runtime* runtime = host::JniSession::shared().runtime();
        if (!runtime || !runtime->settings()) return nullptr;
        return toBytes(env, runtime->settings()->getString(host::fromJavaString(env, key)));
    });
}

// The texts of the shown nodes that match a selector of the headless driver, in drawing
// order; null when no runtime runs on this thread.
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_nodeTexts(JNIEnv* env, jclass, jstring selector) {
    return host::guarded("HarnessNative", "nodeTexts", jobjectArray{}, [&]() -> jobjectArray {
        engine::Runtime* runtime = host::JniSession::shared().runtime();
        if (!runtime) return nullptr;
        std::optional<engine::NodeSelector> parsed = engine::NodeSelector::parse(host::fromJavaString(env, selector));
        if (!parsed) return nullptr;
        parsed->shownOnly = true;
        std::vector<std::string> texts;
        for (engine::Node* node : engine::HeadlessDriver(*runtime).findAll(*parsed)) texts.push_back(node->text());
        return toJavaStrings(env, texts);
    });
}

// Taps the centre of the first shown node that matches, then runs a frame; false when none.
JNIEXPORT jboolean JNICALL Java_com_tellosaur_host_HarnessNative_tapNode(JNIEnv* env, jclass, jstring selector) {
    return host::guarded("HarnessNative", "tapNode", jboolean{}, [&]() -> jboolean {
        engine::Runtime* runtime = host::JniSession::shared().runtime();
        if (!runtime) return JNI_FALSE;
        std::optional<engine::NodeSelector> parsed = engine::NodeSelector::parse(host::fromJavaString(env, selector));
        if (!parsed) return JNI_FALSE;
        parsed->shownOnly = true;
        engine::HeadlessDriver driver(*runtime);
        engine::Node* node = driver.find(*parsed);
        if (!node) return JNI_FALSE;
        driver.tap(*node);
        return JNI_TRUE;
    });
}

// Writes the running scene as JSON, for a failed scenario's report.
JNIEXPORT jboolean JNICALL Java_com_tellosaur_host_HarnessNative_writeTree(JNIEnv* env, jclass, jstring path) {
    return host::guarded("HarnessNative", "writeTree", jboolean{}, [&]() -> jboolean {
        engine::Runtime* runtime = host::JniSession::shared().runtime();
        return runtime && engine::HeadlessDriver(*runtime).writeDump(host::fromJavaString(env, path)) ? JNI_TRUE
                                                                                                      : JNI_FALSE;
    });
}

// The ad search order the video ad manager walks.
JNIEXPORT jintArray JNICALL Java_com_tellosaur_host_HarnessNative_adSearchOrder(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "adSearchOrder", jintArray{}, [&]() -> jintArray {
        if (!host::JniSession::shared().runtime()) return nullptr;
        const std::vector<int>& order = ZEMAFirebaseManager::sharedManager()->adSearchOrder;
        std::vector<jint> values(order.begin(), order.end());
        jintArray array = env->NewIntArray(static_cast<jsize>(values.size()));
        if (array && !values.empty())
            env->SetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
        return array;
    });
}

// deviceOsVersion, deviceName and deviceUuid as the game read them at start-up.
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_deviceIdentity(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "deviceIdentity", jobjectArray{}, [&]() -> jobjectArray {
        GameApplication* app = GameApplication::sharedApplication();
        if (!host::JniSession::shared().runtime() || !app) return nullptr;
        return toJavaStrings(env, {app->deviceOsVersion, app->deviceName, app->deviceUuid});
    });
}

// A notification through the game's notification manager, as the game's own code would add one.
JNIEXPORT void JNICALL Java_com_tellosaur_host_HarnessNative_addNewNotification(JNIEnv* env, jclass, jint id,
                                                                                jint delaySeconds, jstring title,
                                                                                jstring message, jstring picture) {
    host::guarded("HarnessNative", "addNewNotification", [&] {
        if (!host::JniSession::shared().runtime()) return;
        LocalNotificationManager::sharedManager()->addNewNotification(
            id, delaySeconds, host::fromJavaString(env, title), host::fromJavaString(env, message),
            host::fromJavaString(env, picture));
    });
}

// From now on the next host callback throws std::bad_alloc where the session hands it to the
// game, as an allocation that fails there would; the ones after it reach the game again.
JNIEXPORT void JNICALL Java_com_tellosaur_host_HarnessNative_throwFromNextCallback(JNIEnv*, jclass) {
    host::guarded("HarnessNative", "throwFromNextCallback", [&] {
        auto armed = std::make_shared<std::atomic<bool>>(true);
        host::JniSession::shared().setCallbackFilter(
            [armed](const std::string&, const std::string&, const engine::HostArgs&) {
                if (armed->exchange(false)) throw std::bad_alloc();
                return false;
            });
    });
}

// The host methods of the contract that the desktop host does not serve, "Class.method signature".
JNIEXPORT jobjectArray JNICALL Java_com_tellosaur_host_HarnessNative_unservedByDesktopHost(JNIEnv* env, jclass) {
    return host::guarded("HarnessNative", "unservedByDesktopHost", jobjectArray{}, [&]() -> jobjectArray {
        engine::VirtualClock clock{0};
        engine::NativeEntryPoints entries;
        host::DesktopHost desktop({}, clock, nullptr, entries);
        std::vector<std::string> unserved;
        for (const hostcontract::Method& row : hostcontract::hostMethods)
            if (!desktop.serves(row)) unserved.push_back(rowText(row));
        return toJavaStrings(env, unserved);
    });
}

// Deployment settings whose keys replace the shipped ones, for every game started after this.
JNIEXPORT void JNICALL Java_com_tellosaur_host_HarnessNative_overrideDeployment(JNIEnv* env, jclass, jstring path) {
    host::guarded("HarnessNative", "overrideDeployment",
                  [&] { Config::setOverrideFile(host::fromJavaString(env, path)); });
}

}  // extern "C"
