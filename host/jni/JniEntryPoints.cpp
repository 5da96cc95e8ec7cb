// JniEntryPoints.cpp: the library's exported native functions, as the host's Java classes in
// com.tellosaur.host declare them (the callbacks are the rows of the host contract). Host
// callbacks become engine::HostArgs and go to the registered entry points on the main thread;
// TellosaurActivity's own natives start, drive and stop the game and hand it what the host
// owns. Every function catches whatever is thrown inside it at its edge (JniEdge): it is
// logged, and the function answers its neutral value (nothing, or false).
//
// Natives of TellosaurActivity beside the callbacks:
//   static native boolean nativeStart(String assetRoot, String writableDirectory)
//       Starts the game headless through its one start-up path: a runtime with the asset pack
//       and the writable directory, the settings store in it, the JNI host bridge, the HTTP
//       client for reports and downloads, recording audio, then the game's application
//       launched by the director. The calling thread becomes the main thread. False when one
//       is running already.
//   static native boolean nativeFrames(int count)
//       Runs that many frames; main thread only. False once the game has ended (the quit
//       panel's Yes): the host then finishes and stops; false too for a frame that failed
//       (logged), after which the next frames run again.
//   static native boolean nativeStop()
//       Destroys the game and the runtime, flushing the settings; main thread only.
//   static native boolean nativeSeedSettings(String[] keys, String[] values)
//       Writes each key's value as a text setting and flushes: how the host hands over
//       "deviceOsVersion", "deviceName", "deviceUuid" and "profileName" (and any other value
//       it owns, such as "sessionStartTimeStamp"). Seeded before nativeStart, they are written
//       before the game launches and reads them. False when the arrays differ in length; null
//       keys are skipped.
//   static native boolean nativeBackPressed()
//       The device's back key, from any thread; the game sees it with the next frame's input.
//       False when no game runs.
#include <jni.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "game/services/HostContract.h"
#include "host/jni/JniEdge.h"
#include "host/jni/JniGame.h"
#include "host/jni/JniHostBridge.h"
#include "host/jni/JniSession.h"
#include "host/jni/JniStrings.h"
#include "host/jni/RecordingHostBridge.h"

// Where the Java side is built with this library, its generated declarations check that
// every function below matches the native method it implements.
#if __has_include("com_tellosaur_host_FirebaseManager.h")
#include "com_tellosaur_host_FBAudienceNetworkManager.h"
#include "com_tellosaur_host_FirebaseManager.h"
#include "com_tellosaur_host_TellosaurActivity.h"
#endif

namespace {

namespace firebase = hostcontract::firebase;
namespace audience = hostcontract::audience;
namespace activity = hostcontract::activity;

// A host callback, its arguments read inside the edge (reading a Java string allocates).
template <typename Arguments>
void forward(const hostcontract::Method& row, Arguments arguments) noexcept {
    host::guarded(row.className, row.method, [&] {
        host::JniSession::shared().deliver(std::string(row.className), std::string(row.method), arguments());
    });
}

void forward(const hostcontract::Method& row) noexcept {
    forward(row, [] { return engine::HostArgs{}; });
}

engine::HostValue text(JNIEnv* env, jstring value) { return host::fromJavaString(env, value); }

// The class loader of the host's classes, so that the bridge finds them from any thread.
jobject classLoaderOf(JNIEnv* env, jclass type) {
    jclass classType = env->GetObjectClass(type);
    jmethodID getClassLoader = env->GetMethodID(classType, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = getClassLoader ? env->CallObjectMethod(type, getClassLoader) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        loader = nullptr;
    }
    env->DeleteLocalRef(classType);
    return loader;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFireAdmobRewardedVideoAdLoaded(JNIEnv* env, jclass,
                                                                                                jstring adUnit) {
    forward(firebase::onFireAdmobRewardedVideoAdLoaded, [&] { return engine::HostArgs{text(env, adUnit)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFireAdmobRewardedVideoAdFailedToLoad(JNIEnv* env,
                                                                                                      jclass,
                                                                                                      jstring error) {
    forward(firebase::onFireAdmobRewardedVideoAdFailedToLoad, [&] { return engine::HostArgs{text(env, error)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFireAdMobRewarded(JNIEnv* env, jclass, jstring type,
                                                                                   jstring currency, jdouble amount) {
    forward(firebase::onFireAdMobRewarded, [&] {
        return engine::HostArgs{text(env, type), text(env, currency), static_cast<double>(amount)};
    });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFireAdmobRewardedVideoAdClosed(JNIEnv* env, jclass,
                                                                                                jstring adUnit) {
    forward(firebase::onFireAdmobRewardedVideoAdClosed, [&] { return engine::HostArgs{text(env, adUnit)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFireAdmobRewardedVideoAdOpened(JNIEnv* env, jclass,
                                                                                                jstring adUnit) {
    forward(firebase::onFireAdmobRewardedVideoAdOpened, [&] { return engine::HostArgs{text(env, adUnit)}; });
}

JNIEXPORT void JNICALL
Java_com_tellosaur_host_FirebaseManager_onFireAdmobRewardedVideoAdLeftApplication(JNIEnv* env, jclass, jstring adUnit) {
    forward(firebase::onFireAdmobRewardedVideoAdLeftApplication, [&] { return engine::HostArgs{text(env, adUnit)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFireAdmobRewardedVideoStarted(JNIEnv* env, jclass,
                                                                                               jstring adUnit) {
    forward(firebase::onFireAdmobRewardedVideoStarted, [&] { return engine::HostArgs{text(env, adUnit)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFireAdmobRewardedVideoCompleted(JNIEnv* env, jclass,
                                                                                                 jstring adUnit) {
    forward(firebase::onFireAdmobRewardedVideoCompleted, [&] { return engine::HostArgs{text(env, adUnit)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onRemoteFetchComplete(JNIEnv*, jclass,
                                                                                     jboolean success) {
    forward(firebase::onRemoteFetchComplete, [&] { return engine::HostArgs{success != JNI_FALSE}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFirebaseInAppMessagingParamsReceived(JNIEnv* env,
                                                                                                      jclass,
                                                                                                      jstring params) {
    forward(firebase::onFirebaseInAppMessagingParamsReceived, [&] { return engine::HostArgs{text(env, params)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FirebaseManager_onFirebaseMessagingParamsReceived(JNIEnv* env, jclass,
                                                                                                 jstring params) {
    forward(firebase::onFirebaseMessagingParamsReceived, [&] { return engine::HostArgs{text(env, params)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onRewardedAdLoaded(JNIEnv* env, jclass,
                                                                                           jstring placement) {
    forward(audience::onRewardedAdLoaded, [&] { return engine::HostArgs{text(env, placement)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onRewardedError(JNIEnv* env, jclass,
                                                                                        jstring placement,
                                                                                        jstring error) {
    forward(audience::onRewardedError, [&] { return engine::HostArgs{text(env, placement), text(env, error)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onRewardedVideoCompleted(JNIEnv* env, jclass,
                                                                                                 jdouble amount,
                                                                                                 jstring placement) {
    forward(audience::onRewardedVideoCompleted, [&] {
        return engine::HostArgs{static_cast<double>(amount), text(env, placement)};
    });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onRewardedVideoClosed(JNIEnv* env, jclass,
                                                                                              jstring placement) {
    forward(audience::onRewardedVideoClosed, [&] { return engine::HostArgs{text(env, placement)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onRewardedAdClicked(JNIEnv* env, jclass,
                                                                                            jstring placement) {
    forward(audience::onRewardedAdClicked, [&] { return engine::HostArgs{text(env, placement)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onRewardedLoggingImpression(JNIEnv* env, jclass,
                                                                                                    jstring placement) {
    forward(audience::onRewardedLoggingImpression, [&] { return engine::HostArgs{text(env, placement)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onInterstitialDisplayed(JNIEnv*, jclass) {
    forward(audience::onInterstitialDisplayed);
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onInterstitialDismissed(JNIEnv*, jclass) {
    forward(audience::onInterstitialDismissed);
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onError(JNIEnv*, jclass) {
    forward(audience::onError);
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onAdLoaded(JNIEnv*, jclass) {
    forward(audience::onAdLoaded);
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onAdClicked(JNIEnv*, jclass) {
    forward(audience::onAdClicked);
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_FBAudienceNetworkManager_onLoggingImpression(JNIEnv*, jclass) {
    forward(audience::onLoggingImpression);
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_TellosaurActivity_onNotificationReceived(JNIEnv* env, jclass,
                                                                                        jstring tag, jstring payload) {
    forward(activity::onNotificationReceived, [&] { return engine::HostArgs{text(env, tag), text(env, payload)}; });
}

JNIEXPORT void JNICALL Java_com_tellosaur_host_TellosaurActivity_onNotificationClicked(JNIEnv*, jclass,
                                                                                       jint notificationId) {
    forward(activity::onNotificationClicked, [&] { return engine::HostArgs{static_cast<int>(notificationId)}; });
}

JNIEXPORT jboolean JNICALL Java_com_tellosaur_host_TellosaurActivity_nativeStart(JNIEnv* env, jclass type,
                                                                                 jstring assetRoot,
                                                                                 jstring writableDirectory) {
    return host::guarded(activity::className, "nativeStart", jboolean{JNI_FALSE}, [&]() -> jboolean {
        JavaVM* vm = nullptr;
        if (env->GetJavaVM(&vm) != JNI_OK) return JNI_FALSE;
        jobject loader = classLoaderOf(env, type);
        auto bridge = std::make_unique<host::RecordingHostBridge>(
            std::make_unique<host::JniHostBridge>(vm, std::string(hostcontract::javaPackage), loader));
        if (loader) env->DeleteLocalRef(loader);
        std::string assets = host::fromJavaString(env, assetRoot), data = host::fromJavaString(env, writableDirectory);
        bool started = host::JniSession::shared().start(
            std::move(bridge), [&](engine::Runtime& runtime) { return host::launchGame(runtime, assets, data); });
        if (!started) engine::log("JniEntryPoints: an engine runtime is running already");
        return started ? JNI_TRUE : JNI_FALSE;
    });
}

JNIEXPORT jboolean JNICALL Java_com_tellosaur_host_TellosaurActivity_nativeFrames(JNIEnv*, jclass, jint count) {
    return host::guarded(activity::className, "nativeFrames", jboolean{JNI_FALSE},
                         [&] { return host::JniSession::shared().frames(count) ? JNI_TRUE : JNI_FALSE; });
}

JNIEXPORT jboolean JNICALL Java_com_tellosaur_host_TellosaurActivity_nativeStop(JNIEnv*, jclass) {
    return host::guarded(activity::className, "nativeStop", jboolean{JNI_FALSE},
                         [] { return host::JniSession::shared().stop() ? JNI_TRUE : JNI_FALSE; });
}

JNIEXPORT jboolean JNICALL Java_com_tellosaur_host_TellosaurActivity_nativeSeedSettings(JNIEnv* env, jclass,
                                                                                        jobjectArray keys,
                                                                                        jobjectArray values) {
    return host::guarded(activity::className, "nativeSeedSettings", jboolean{JNI_FALSE}, [&]() -> jboolean {
        jsize count = keys ? env->GetArrayLength(keys) : 0;
        if (!keys || !values || env->GetArrayLength(values) != count) {
            engine::log("JniEntryPoints: settings to seed need one value per key");
            return JNI_FALSE;
        }
        std::vector<std::pair<std::string, std::string>> pairs;
        for (jsize i = 0; i < count; ++i) {
            auto key = static_cast<jstring>(env->GetObjectArrayElement(keys, i));
            auto value = static_cast<jstring>(env->GetObjectArrayElement(values, i));
            if (key) pairs.emplace_back(host::fromJavaString(env, key), host::fromJavaString(env, value));
            if (key) env->DeleteLocalRef(key);
            if (value) env->DeleteLocalRef(value);
        }
        host::JniSession::shared().seedSettings(std::move(pairs));
        return JNI_TRUE;
    });
}

JNIEXPORT jboolean JNICALL Java_com_tellosaur_host_TellosaurActivity_nativeBackPressed(JNIEnv*, jclass) {
    return host::guarded(activity::className, "nativeBackPressed", jboolean{JNI_FALSE}, [] {
        return host::JniSession::shared().keyReleased(engine::keys::back) ? JNI_TRUE : JNI_FALSE;
    });
}

}  // extern "C"
