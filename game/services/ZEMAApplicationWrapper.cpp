// ZEMAApplicationWrapper.cpp: host calls of the application services.
#include "game/services/ZEMAApplicationWrapper.h"

#include "game/services/HostCalls.h"

namespace {
constexpr const char* returnsString = "()Ljava/lang/String;";
constexpr const char* oneString = "(Ljava/lang/String;)V";
}  // namespace

ZEMAApplicationWrapper* ZEMAApplicationWrapper::sharedManager() {
    static ZEMAApplicationWrapper* instance = [] {
        auto* wrapper = new ZEMAApplicationWrapper();
        wrapper->init();
        return wrapper;
    }();
    return instance;
}

std::string ZEMAApplicationWrapper::getBundleId() {
    return hostcalls::callString(applicationClass, "getApplicationPackageName", returnsString);
}
std::string ZEMAApplicationWrapper::getDeviceUDID() {
    return hostcalls::callString(applicationClass, "getDeviceUDID", returnsString);
}
std::string ZEMAApplicationWrapper::getDeviceOSVersion() {
    return hostcalls::callString(applicationClass, "getDeviceOSVersion", returnsString);
}
std::string ZEMAApplicationWrapper::getDeviceName() {
    return hostcalls::callString(applicationClass, "getDeviceName", returnsString);
}
void ZEMAApplicationWrapper::setUserIdentifier(const std::string& text) {
    hostcalls::callVoid(applicationClass, "setUserIdentifier", oneString, {text});
}
void ZEMAApplicationWrapper::setUserEmail(const std::string& text) {
    hostcalls::callVoid(applicationClass, "setUserEmail", oneString, {text});
}
void ZEMAApplicationWrapper::setUserName(const std::string& text) {
    hostcalls::callVoid(applicationClass, "setUserName", oneString, {text});
}
void ZEMAApplicationWrapper::startInstalledGameWithPackageName(const std::string& packageId) {
    hostcalls::callVoid(applicationClass, "startInstalledGameWithPackageName", oneString, {packageId});
}
bool ZEMAApplicationWrapper::isGameInstalledWithPackageName(const std::string& packageId) {
    return hostcalls::callBool(applicationClass, "isGameInstalledWithPackageName", "(Ljava/lang/String;)Z",
                               {packageId});
}
bool ZEMAApplicationWrapper::isConnectedToInternet() {
    return hostcalls::callBool(applicationClass, "isConnectedToInternet", "()Z");
}
void ZEMAApplicationWrapper::setString(const std::string& key, const std::string& value) {
    hostcalls::callVoid(applicationClass, "setString", "(Ljava/lang/String;Ljava/lang/String;)V", {key, value});
}
void ZEMAApplicationWrapper::startGameFromPlayStoreWithPackageName(const std::string& packageId,
                                                                   const std::string& link) {
    hostcalls::callVoid(applicationClass, "startGameFromPlayStoreWithPackageName",
                        "(Ljava/lang/String;Ljava/lang/String;)V", {packageId, link});
}
void ZEMAApplicationWrapper::checkNotification() { hostcalls::callVoid(activityClass, "notificationCheck", "()V"); }

void FeedbackHelper::giveHapticFeedback(int kind) {
    hostcalls::callVoid(feedbackClass, "generateFeedback", "(I)V", {kind});
}
