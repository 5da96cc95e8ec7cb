// ZEMALocalNotifications: the bridge that hands a local notification (title, message, delay,
// id, picture) to the host activity, or cancels one; and the host's notification callbacks.
#pragma once

#include <string>

class ZEMALocalNotifications {
public:
    // The folder of the composed pictures in the writable directory; a picture path that
    // starts with it tells the host the picture is such a file.
    static constexpr const char* composedFolder = "NotoficationImage";

    static ZEMALocalNotifications* sharedManager();
    virtual bool init() { return true; }
    virtual ~ZEMALocalNotifications() = default;

    // Schedules nothing on an OS version below 6.
    void showLocalNotification(const std::string& title, const std::string& message, int delay, int id,
                               const std::string& picturePath);
    void cancelLocalNotification(int id);

    // The leading number of an OS version text ("8.1" → 8.1); 0 when there is none.
    static float osVersionNumber(const std::string& text);
    // "true" when the path's first piece is the composed-picture folder, else "false".
    static std::string composedPictureFlag(const std::string& picturePath);

    // Native entry points of the host activity, registered by the game's entry-point table.
    // A notification arrived (the host's second argument is the text; its first is ignored):
    // the text is dropped. A notification was tapped: forwarded to the manager.
    static void onNotificationReceived(const std::string& text);
    static void onNotificationClicked(int id);
};
