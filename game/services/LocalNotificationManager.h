// LocalNotificationManager: reminders above the notification bridge — the message catalogue
// by notification id, the composed 640 x 320 notification picture, the weekend schedule.
#pragma once

#include <string>

class LocalNotificationManager {
public:
    static constexpr int pictureWidth = 640;
    static constexpr int pictureHeight = 320;
    static constexpr int fridayId = 700006;
    static constexpr int saturdayId = 700007;

    static LocalNotificationManager* sharedManager();
    virtual bool init() { return true; }
    virtual ~LocalNotificationManager() = default;

    void cancelLocalNotification(int id);
    // A message of "message" or "" takes the catalogue text of the id. The Store backdrop is
    // shown as it is; any other picture is composed first.
    void addNewNotification(int id, int delay, const std::string& title, const std::string& message,
                            const std::string& picturePath);
    // Composes the picture over the backdrop with the icon in its top-left corner, saves it as
    // "NotoficationImage/<id>.png" in the writable directory and shows the notification once
    // the file is written (never when writing fails).
    void saveImage(const std::string& title, const std::string& message, int delay, int id,
                   const std::string& picturePath);
    std::string textForNotification(int id);
    // Friday 18:00 and Saturday 10:00 of this week, local time.
    static void setFridaySatDayNotification();
    void onNotificationClicked(int) {}

    // The delays of the weekend notifications for a local time (weekday 0 = Sunday); not
    // corrected when the moment has passed.
    struct WeekendDelays {
        int friday;
        int saturday;
        bool operator==(const WeekendDelays&) const = default;
    };
    static WeekendDelays weekendDelays(int weekday, int hour, int minute, int second);
};
