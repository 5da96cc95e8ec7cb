// ZEMAApplicationWrapper and FeedbackHelper: the host's application services — package name,
// device facts, other installed games, store and URL launching, connectivity — and haptic
// feedback. Each operation is one call of a static method of a host class.
#pragma once

#include <string>

class ZEMAApplicationWrapper {
public:
    static ZEMAApplicationWrapper* sharedManager();
    virtual bool init() { return true; }
    virtual ~ZEMAApplicationWrapper() = default;

    std::string getBundleId();
    std::string getDeviceUDID();
    std::string getDeviceOSVersion();
    std::string getDeviceName();
    void setUserIdentifier(const std::string& text);
    void setUserEmail(const std::string& text);
    void setUserName(const std::string& text);
    void startInstalledGameWithPackageName(const std::string& packageId);
    bool isGameInstalledWithPackageName(const std::string& packageId);
    bool isConnectedToInternet();
    void setString(const std::string& key, const std::string& value);
    void startGameFromPlayStoreWithPackageName(const std::string& packageId, const std::string& link);
    void checkNotification();
    void showPopUpRate() {}
    void openUrl(const std::string&) {}
};

class FeedbackHelper {
public:
    // A haptic pulse of the given kind (the host decides what each kind feels like).
    static void giveHapticFeedback(int kind);
};
