// ZEMAApplicationWrapper.cpp: host calls of the application services.
#include "game/services/ZEMAApplicationWrapper.h"

#include "game/services/HostCalls.h"

namespace application = hostcontract::application;

// Passes the game's questions and requests about the device and other applications to the host,
// one host call per method, and keeps no state between calls. The contract row names the host
// method, the hostcalls function chosen fixes the result type, and the braced list holds the
// arguments in the order the host gets them. The shared object is built and initialised on first
// use, and nothing here deletes it.
ZEMAApplicationWrapper* ZEMAApplicationWrapper::sharedManager() {
    static ZEMAApplicationWrapper* instance = [] {
        auto* wrapper = new ZEMAApplicationWrapper();
        wrapper->init();
        return wrapper;
    }();
    return instance;
}

std::string ZEMAApplicationWrapper::getBundleId() {
    return hostcalls::callString(application::getApplicationPackageName);
}
std::string ZEMAApplicationWrapper::getDeviceUDID() { return hostcalls::callString(application::getDeviceUDID); }
std::string ZEMAApplicationWrapper::getDeviceOSVersion() {
    return hostcalls::callString(application::getDeviceOSVersion);
}
std::string ZEMAApplicationWrapper::getDeviceName() { return hostcalls::callString(application::getDeviceName); }
void ZEMAApplicationWrapper::setUserIdentifier(const std::string& text) {
    hostcalls::callVoid(application::setUserIdentifier, {text});
}
void ZEMAApplicationWrapper::setUserEmail(const std::string& text) {
    hostcalls::callVoid(application::setUserEmail, {text});
}
void ZEMAApplicationWrapper::setUserName(const std::string& text) {
    hostcalls::callVoid(application::setUserName, {text});
}
void ZEMAApplicationWrapper::startInstalledGameWithPackageName(const std::string& packageId) {
    hostcalls::callVoid(application::startInstalledGameWithPackageName, {packageId});
}
// Asks the host on each call; no earlier answer is remembered here.
bool ZEMAApplicationWrapper::isGameInstalledWithPackageName(const std::string& packageId) {
    return hostcalls::callBool(application::isGameInstalledWithPackageName, {packageId});
}
bool ZEMAApplicationWrapper::isConnectedToInternet() { return hostcalls::callBool(application::isConnectedToInternet); }
void ZEMAApplicationWrapper::setString(const std::string& key, const std::string& value) {
    hostcalls::callVoid(application::setString, {key, value});
}
// Package first, link second: both are strings, so swapping them would still compile.
void ZEMAApplicationWrapper::startGameFromPlayStoreWithPackageName(const std::string& packageId,
                                                                   const std::string& link) {
    hostcalls::callVoid(application::startGameFromPlayStoreWithPackageName, {packageId, link});
}
// Uses a row of the host activity, unlike the other methods of this class, which use the
// application rows.
void ZEMAApplicationWrapper::checkNotification() { hostcalls::callVoid(hostcontract::activity::notificationCheck); }

// The kind is passed on unchanged as an int.
void FeedbackHelper::giveHapticFeedback(int kind) {
    hostcalls::callVoid(hostcontract::feedback::generateFeedback, {kind});
}
