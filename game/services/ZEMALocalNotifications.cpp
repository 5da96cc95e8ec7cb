// ZEMALocalNotifications.cpp: the host calls and callbacks of local notifications.
#include "game/services/ZEMALocalNotifications.h"

#include <locale>
#include <sstream>
#include <vector>

#include "game/app/GameApplication.h"
#include "game/services/HostCalls.h"
#include "game/services/LocalNotificationManager.h"
#include "game/services/ZEMAApplicationWrapper.h"

// Passes local notifications from the game to the host activity and brings taps back. Showing one
// first checks the OS version, then works out whether the picture was composed by the game, and
// sends everything in one host call. A tap arrives with the notification's id, which goes on to
// LocalNotificationManager.
ZEMALocalNotifications* ZEMALocalNotifications::sharedManager() {
    static ZEMALocalNotifications* instance = [] {
        auto* notifications = new ZEMALocalNotifications();
        notifications->init();
        return notifications;
    }();
    return instance;
}

float ZEMALocalNotifications::osVersionNumber(const std::string& text) {
    std::istringstream in(text);
    // The classic locale makes "." the decimal point whatever locale the program has set.
    in.imbue(std::locale::classic());
    float version = 0;
    if (!(in >> version)) return 0;
    return version;
}

std::string ZEMALocalNotifications::composedPictureFlag(const std::string& picturePath) {
    std::vector<std::string> pieces = GameApplication::componentsSeparatedByString(picturePath, "/");
    // Only the first piece counts: "NotoficationImage/a.png" gives "true",
    // "x/NotoficationImage/a.png" gives "false".
    return !pieces.empty() && pieces.front() == composedFolder ? "true" : "false";
}

void ZEMALocalNotifications::showLocalNotification(const std::string& title, const std::string& message, int delay,
                                                   int id, const std::string& picturePath) {
    // A version text without a leading number reads as 0, so it also ends here and nothing is
    // shown.
    if (osVersionNumber(ZEMAApplicationWrapper::sharedManager()->getDeviceOSVersion()) < 6) return;
    // The picture flag travels as the text "true" or "false", not as a bool.
    hostcalls::callVoid(hostcontract::activity::showLocalNotification,
                        {title, message, delay, id, picturePath, composedPictureFlag(picturePath)});
}

void ZEMALocalNotifications::cancelLocalNotification(int id) {
    hostcalls::callVoid(hostcontract::activity::cancelLocalNotification, {id});
}

// An arrived notification changes nothing in the game.
void ZEMALocalNotifications::onNotificationReceived(const std::string&) {}

void ZEMALocalNotifications::onNotificationClicked(int id) {
    LocalNotificationManager::sharedManager()->onNotificationClicked(id);
}
