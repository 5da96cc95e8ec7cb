// LocalNotificationManager.cpp: the message catalogue, the composed picture, the weekend schedule.
#include "game/services/LocalNotificationManager.h"

#include <ctime>

#include "engine/runtime/Runtime.h"
#include "engine/scene/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileSystem.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/services/LocalizationManager.h"
#include "game/services/ZEMALocalNotifications.h"

namespace {

// A message is line 1, a joiner, line 2 and an ending, for the ids from `first` to `last`.
struct CatalogueRow {
    // Both ends belong to the range; a row for a single id has the same number twice.
    int first, last;
    const char* line1;
    // Goes into the message as written, like the ending; only the two lines are passed through the
    // localization lookup.
    const char* joiner;
    const char* line2;
    const char* ending;
};

// clang-format off
constexpr CatalogueRow catalogue[] = {
        {10000, 19999, "A new EGG is ready to hatch", ". ", "Come back to find him a new home", ". 😃"},
        {20000, 20999, "Your Dragons are hungry", " 😟 . ", "Grow some food to feed them now", "! 🍓 🍅"},
        {50000, 51999, "Its time to beat the BOSS", " 👊. ", "Defeat him to collect mysterious rewards", ". 😃"},
        {684625, 684625, "A new EGG is waiting in the cross breed lab", ". ", "Come back and put it into the nursery", ". 😃"},
        {684626, 684626, "Your habitat is flooding with HUGE amount of coins", " 💰. ", "Come back to collect it", " 😃"},
        {684627, 684627, "Your stamina has been fully refilled", " ❤. ", "Come back soon to pick a fight", "! 👊"},
        {684630, 684630, "Your Fusion has been completed", " 🐉. ", "Come back to put the egg into the nursery", ". 😃"},
        {684631, 684631, "You forgot to claim your Daily Reward", " 🎁. ", "Come back and claim before it is wasted", "! 😃"},
        {684633, 684633, "New Dragons are available in the market now", " 🐉. ", "Come back and check it out", "!!. 😃"},
        {684634, 684634, "New pieces are ready to claim in Jigsaw", ". ", "Come and Claim the pieces to get Rare Dragons", "!!! 😃"},
        {684635, 684635, "Cave of Evolution has started", ". ", "Get back into the action", "!! 👊"},
        {684636, 684636, "Trees/stones have been removed", " 🌲. ", "Now you have enough space in your island", "!! 😃"},
        {700006, 700006, "It’s Friday Evening", " 😄. ", "Come back and play for some Extra Rewards", "! 😃"},
        {700007, 700007, "This Saturday seems lazy", " 😴. ", "Come back and play for some NEW Dragons, events for extra rewards", " 😃."},
        {700201, 700201, "Your Daily Bonus is ready to claim", " 🎁. ", "Come Back and collect your Daily REWARD", "! 🎁"},
        {700301, 700301, "SPECIAL OFFER is running out", " !! 💰 ", "To enjoy the deal come to your village now", "! 😄"},
};
// clang-format on

constexpr const char* defaultMessage = "Come Back And play Dragon";
constexpr const char* weekendTitle = "Get It Now!";
constexpr const char* weekendPicture = "Replace/Store/IntroScene-bg.png";

std::string localized(const std::string& text) {
    return LocalizationManager::sharedManager()->getLocalizedString(text);
}

// The two messages of the other pattern: a heart-eyes line, a line break tag, a second line.
std::string heartEyesMessage(const std::string& line1) {
    // The first line must come already localized, because only the second one is looked up here.
    return "😍 " + line1 + " 😍 <br>" + localized("Tap here to collect, Hurry!");
}

// Serves twice: addNewNotification compares a picture path with it to decide whether to compose,
// and saveImage draws it behind the other pictures.
std::string backdropPath() { return folders::storePath + "IntroScene-bg.png"; }

}  // namespace

LocalNotificationManager* LocalNotificationManager::sharedManager() {
    // The initializer runs once, at the first call, and the instance is kept for the life of the
    // process.
    static LocalNotificationManager* instance = [] {
        auto* manager = new LocalNotificationManager();
        manager->init();
        return manager;
    }();
    return instance;
}

void LocalNotificationManager::cancelLocalNotification(int id) {
    ZEMALocalNotifications::sharedManager()->cancelLocalNotification(id);
}

void LocalNotificationManager::addNewNotification(int id, int delay, const std::string& title,
                                                  const std::string& message, const std::string& picturePath) {
    // The word "message" and an empty text both stand for "use the catalogue". A caller's own text
    // goes on unchanged, without localization, while the title is always looked up.
    std::string text = message == "message" || message.empty() ? textForNotification(id) : message;
    std::string shownTitle = localized(title);
    // The comparison is of the exact path text, so the same file spelt another way takes the
    // composing branch.
    if (picturePath == backdropPath()) {
        ZEMALocalNotifications::sharedManager()->showLocalNotification(shownTitle, text, delay, id, picturePath);
    } else {
        saveImage(shownTitle, text, delay, id, picturePath);
    }
}

void LocalNotificationManager::saveImage(const std::string& title, const std::string& message, int delay, int id,
                                         const std::string& picturePath) {
    // Without a file system there is nowhere to put the composed picture, and the notification is
    // not shown at all.
    engine::FileSystem* files = engine::Runtime::current().files();
    if (!files) return;
    // The folder is made before anything is drawn, since the file saved at the end goes into it.
    files->createDirectory(files->writablePath() + ZEMALocalNotifications::composedFolder);

    const auto width = static_cast<float>(pictureWidth), height = static_cast<float>(pictureHeight);
    engine::Sprite* backdrop = engine::Sprite::create(backdropPath());
    engine::Sprite* picture = engine::Sprite::create(picturePath);
    engine::Sprite* icon = engine::Sprite::create(folders::storePath + "notification-icon.png");
    engine::RenderTarget* target = engine::RenderTarget::create(pictureWidth, pictureHeight);
    // One missing piece ends the work here, before any file is written, and so no notification is
    // shown either.
    if (!backdrop || !picture || !icon || !target) return;

    // The backdrop fills the picture (a missing one stays unscaled and shows nothing).
    engine::Size backdropSize = backdrop->contentSize();
    // Each axis is scaled by itself, so the backdrop covers the picture whatever its proportions:
    // one of 1280 x 320 gets 0.5 across and 1.0 up. The test for a positive size keeps a zero from
    // being divided by.
    backdrop->setScale(backdropSize.width > 0 ? width / backdropSize.width : 1.0f,
                       backdropSize.height > 0 ? height / backdropSize.height : 1.0f);
    backdrop->setAnchorPoint({0, 0});
    backdrop->setPosition(0, 0);
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(width / 2, height / 2);
    engine::Size iconSize = icon->contentSize();
    icon->setAnchorPoint({0.5f, 0.5f});
    // The anchor is the icon's centre and y grows upwards, so half the icon's size is kept from
    // the left and top edges: a 64 x 64 icon has its centre at (32, 288).
    icon->setPosition(iconSize.width / 2, height - iconSize.height / 2);

    // The order is the stacking order: the backdrop must come first or it would cover the other
    // two.
    target->draw({backdrop, picture, icon});
    // The id names the file, so each notification id has its own picture. The path stays relative,
    // and the same text is later handed to the notification.
    std::string fileName = std::string(ZEMALocalNotifications::composedFolder) + "/" + std::to_string(id) + ".png";
    // Everything is captured by value, because the callback may run after this method has returned
    // and its arguments are gone.
    target->saveToFile(fileName, [title, message, delay, id, fileName](bool written, const std::string&) {
        if (written)
            ZEMALocalNotifications::sharedManager()->showLocalNotification(title, message, delay, id, fileName);
    });
}

std::string LocalNotificationManager::textForNotification(int id) {
    // Stays the message for an id that is neither special nor in the catalogue.
    std::string message = localized(defaultMessage);
    if (id == 684632) {
        message = heartEyesMessage(localized("Free 25 gems are up"));
    } else if (id == 684637) {
        // The placeholder is removed together with the space before it, which leaves "Your free
        // Egg is waiting for you!" with single spaces.
        message =
            heartEyesMessage(GameApplication::replaceAll(localized("Your free %@ Egg is waiting for you!"), " %@", ""));
    } else {
        // The first row that holds the id wins; the ranges do not overlap, so the order of rows
        // does not matter. Id 20500 falls in 20000 to 20999 and gives "Your Dragons are hungry 😟 .
        // Grow some food to feed them now! 🍓 🍅".
        for (const CatalogueRow& row : catalogue) {
            if (id < row.first || id > row.last) continue;
            message = localized(row.line1) + row.joiner + localized(row.line2) + row.ending;
            break;
        }
    }
    const GameApplication* app = GameApplication::sharedApplication();
    std::string creature = app ? app->creatureWord : std::string("Dragon");
    // Runs on the finished message, so the default text, the two special ones and the catalogue
    // are all covered. Both spellings are replaced by the same word: with "Dino", "Your Dragons
    // are hungry" becomes "Your Dinos are hungry".
    message = GameApplication::replaceAll(message, "dragon", creature);
    return GameApplication::replaceAll(message, "Dragon", creature);
}

LocalNotificationManager::WeekendDelays LocalNotificationManager::weekendDelays(int weekday, int hour, int minute,
                                                                                int second) {
    constexpr int day = 86400;
    int t = hour * 3600 + minute * 60 + second;
    // Counts from the last midnight: whole days to the target day, less the seconds already gone
    // today, plus the target hour. On Wednesday (3) at 12:00:00, t is 43200; Friday is 2 * 86400 -
    // 43200 + 64800 = 194400 seconds (54 hours) and Saturday 3 * 86400 - 43200 + 36000 = 252000
    // (70 hours).
    return {(5 - weekday) * day - t + 18 * 3600, (6 - weekday) * day - t + 10 * 3600};
}

void LocalNotificationManager::setFridaySatDayNotification() {
    std::time_t now = GameApplication::getTime();
    std::tm local{};
    // Fills the caller's own struct rather than a shared one, and its tm_wday counts from Sunday
    // as 0, just as weekendDelays expects.
    localtime_r(&now, &local);
    WeekendDelays delays = weekendDelays(local.tm_wday, local.tm_hour, local.tm_min, local.tm_sec);
    LocalNotificationManager* manager = sharedManager();
    // The text "message" makes addNewNotification take the catalogue rows of the two ids, 700006
    // and 700007, so a changed id needs a changed row.
    manager->addNewNotification(fridayId, delays.friday, weekendTitle, "message", weekendPicture);
    manager->addNewNotification(saturdayId, delays.saturday, weekendTitle, "message", weekendPicture);
}
