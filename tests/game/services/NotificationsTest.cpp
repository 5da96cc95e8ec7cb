// Local notifications: the host calls with their exact arguments, the OS-version gate, the
// picture flag, the message catalogue, the weekend delays, and the composed picture that is
// written as a PNG before the notification is handed over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/core/Log.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/Image.h"
#include "game/GameFixture.h"
#include "game/app/Constants.h"
#include "game/services/HostContract.h"
#include "game/services/LocalNotificationManager.h"
#include "game/services/ZEMAApplicationWrapper.h"
#include "game/services/ZEMALocalNotifications.h"

namespace {

namespace fs = std::filesystem;

// Showing and cancelling are both expected on this one host class.
constexpr std::string_view activity = hostcontract::activity::className;

// As a notification's picture this path goes to the host unchanged and at once, with the flag
// "false". ComposedPicture also writes an asset here, which becomes the background layer of a
// composed picture.
std::string storeBackdrop() { return folders::storePath + "IntroScene-bg.png"; }

// Gives nothing when the file cannot be opened, so a test can tell a picture that was never
// written from one that was.
std::optional<engine::Image> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator keep this line from being parsed as the
    // declaration of a function.
    engine::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::decodePng(bytes);
}

// The two delays are the seconds to Friday 18:00 and to Saturday 10:00, with weekdays counted from
// Sunday as 0.
TEST(NotificationText, WeekendDelays) {
    struct Case {
        int weekday, hour, minute, second;
        LocalNotificationManager::WeekendDelays delays;
    };
    // Wednesday noon to Friday 18:00 is two days and six hours, 172800 + 21600 = 194400; Saturday
    // 10:00 is three days less two hours, 259200 - 7200 = 252000. On Saturday at 20:30:15 Friday's
    // moment is 26 h 30 min 15 s gone, hence -95415.
    const Case cases[] = {
        {3, 12, 0, 0, {194400, 252000}},                       // Wednesday noon
        {0, 0, 0, 0, {5 * 86400 + 64800, 6 * 86400 + 36000}},  // Sunday midnight
        {5, 18, 0, 0, {0, 57600}},                             // Friday, the moment itself
        {6, 20, 30, 15, {-95415, -37815}},                     // Saturday evening: both passed, not corrected
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalNotificationManager::weekendDelays(c.weekday, c.hour, c.minute, c.second), c.delays)
            << c.weekday << " " << c.hour;
}

TEST(NotificationText, OsVersionAndPictureFlag) {
    // The number is read from the front of the text: leading blanks are skipped, reading stops at
    // the first character that no longer fits, and text without a number gives 0. So "10.0.1"
    // counts as 10.
    const std::pair<const char*, float> versions[] = {{"8.1", 8.1f}, {"6", 6}, {"10.0.1", 10}, {" 7", 7},
                                                      {"abc", 0},    {"", 0},  {"5.9x", 5.9f}};
    for (const auto& [text, number] : versions)
        EXPECT_FLOAT_EQ(ZEMALocalNotifications::osVersionNumber(text), number) << text;

    // The first folder of the path has to match as a whole. "NotoficationImageX" merely begins
    // with the name, and a leading slash puts an empty part in front of it, so both give "false".
    const std::pair<std::string, const char*> pictures[] = {
        {"NotoficationImage/5.png", "true"},
        {storeBackdrop(), "false"},
        {"NotoficationImageX/5.png", "false"},
        {"/NotoficationImage/5.png", "false"},
        {"", "false"},
        {"NotoficationImage", "true"},
    };
    // The flag is text, not a bool, because the host method takes a string as its last parameter.
    for (const auto& [path, flag] : pictures)
        EXPECT_EQ(ZEMALocalNotifications::composedPictureFlag(path), flag) << path;
}

class Notifications : public gametest::GameTest {
protected:
    Notifications() {
        // The version is asked of the host, and a show call below 6 is dropped, so without this
        // answer tests that expect a notification would depend on the fake host's default.
        host->answers["ApplicationManager.getDeviceOSVersion"] = std::string("8.1");
        // The catalogue builds its messages around this word, so the expected texts that say
        // "Dragon" depend on it.
        app.creatureWord = "Dragon";
    }
    // Holds the show calls recorded on the current host since its list was last cleared, in the
    // order they were made.
    std::vector<gametest::HostCall> shows() const { return host->callsTo("showLocalNotification"); }
    LocalNotificationManager& manager() { return *LocalNotificationManager::sharedManager(); }
};

TEST_F(Notifications, MessageCatalogue) {
    struct Case {
        int id;
        const char* message;
    };
    // Ids form ranges and single values. The entries probe the edges: 19999 still has the egg text
    // while 20000 has the hungry one, and 21000 and 52000 lie just past a range and fall back to
    // the default "Come Back And play" text. So does 684628, in the middle of the single ids.
    const Case cases[] = {
        {9999, "Come Back And play Dragon"},
        {10000, "A new EGG is ready to hatch. Come back to find him a new home. 😃"},
        {15000, "A new EGG is ready to hatch. Come back to find him a new home. 😃"},
        {19999, "A new EGG is ready to hatch. Come back to find him a new home. 😃"},
        {20000, "Your Dragons are hungry 😟 . Grow some food to feed them now! 🍓 🍅"},
        {20999, "Your Dragons are hungry 😟 . Grow some food to feed them now! 🍓 🍅"},
        {21000, "Come Back And play Dragon"},
        {50000, "Its time to beat the BOSS 👊. Defeat him to collect mysterious rewards. 😃"},
        {51999, "Its time to beat the BOSS 👊. Defeat him to collect mysterious rewards. 😃"},
        {52000, "Come Back And play Dragon"},
        {684625, "A new EGG is waiting in the cross breed lab. Come back and put it into the nursery. 😃"},
        {684626, "Your habitat is flooding with HUGE amount of coins 💰. Come back to collect it 😃"},
        {684627, "Your stamina has been fully refilled ❤. Come back soon to pick a fight! 👊"},
        {684628, "Come Back And play Dragon"},
        {684630, "Your Fusion has been completed 🐉. Come back to put the egg into the nursery. 😃"},
        {684631, "You forgot to claim your Daily Reward 🎁. Come back and claim before it is wasted! 😃"},
        {684632, "😍 Free 25 gems are up 😍 <br>Tap here to collect, Hurry!"},
        {684633, "New Dragons are available in the market now 🐉. Come back and check it out!!. 😃"},
        {684634, "New pieces are ready to claim in Jigsaw. Come and Claim the pieces to get Rare Dragons!!! 😃"},
        {684635, "Cave of Evolution has started. Get back into the action!! 👊"},
        {684636, "Trees/stones have been removed 🌲. Now you have enough space in your island!! 😃"},
        {684637, "😍 Your free Egg is waiting for you! 😍 <br>Tap here to collect, Hurry!"},
        {700006, "It’s Friday Evening 😄. Come back and play for some Extra Rewards! 😃"},
        {700007, "This Saturday seems lazy 😴. Come back and play for some NEW Dragons, events for extra rewards 😃."},
        {700201, "Your Daily Bonus is ready to claim 🎁. Come Back and collect your Daily REWARD! 🎁"},
        {700301, "SPECIAL OFFER is running out !! 💰 To enjoy the deal come to your village now! 😄"},
    };
    for (const Case& c : cases) EXPECT_EQ(manager().textForNotification(c.id), c.message) << c.id;
}

TEST_F(Notifications, TheCreatureWordReplacesDragon) {
    app.creatureWord = "Unicorn";
    // The plural is the creature word with an "s" added, so "Unicorn" becomes "Unicorns".
    EXPECT_EQ(manager().textForNotification(20000),
              "Your Unicorns are hungry 😟 . Grow some food to feed them now! 🍓 🍅");
    // An id outside the catalogue still gets a text, and that default carries the creature word
    // too.
    EXPECT_EQ(manager().textForNotification(1), "Come Back And play Unicorn");
    EXPECT_EQ(manager().textForNotification(684634),
              "New pieces are ready to claim in Jigsaw. Come and Claim the pieces to get Rare Unicorns!!! 😃");
}

TEST_F(Notifications, ShowAndCancelCallTheHostActivity) {
    // These calls go straight to the host without the main queue, so the test can read them back
    // without running it.
    ZEMALocalNotifications::sharedManager()->showLocalNotification("Title", "Body", 60, 5, "NotoficationImage/5.png");
    ZEMALocalNotifications::sharedManager()->showLocalNotification("Title", "Body", 60, 6, storeBackdrop());
    manager().cancelLocalNotification(5);

    auto calls = shows();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].className, activity);
    // In JNI notation: title and body as strings, delay and id as ints, picture path and picture
    // flag as strings, no result. It must agree with the argument list below in order and type.
    EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(calls[0].args, (engine::HostArgs{std::string("Title"), std::string("Body"), 60, 5,
                                               std::string("NotoficationImage/5.png"), std::string("true")}));
    EXPECT_EQ(calls[1].args, (engine::HostArgs{std::string("Title"), std::string("Body"), 60, 6, storeBackdrop(),
                                               std::string("false")}));
    auto cancels = host->callsTo("cancelLocalNotification");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].className, activity);
    EXPECT_EQ(cancels[0].signature, "(I)V");
    // The id alone identifies the notification to cancel, so it has to be the one given when it
    // was shown.
    EXPECT_EQ(cancels[0].args, (engine::HostArgs{5}));
}

TEST_F(Notifications, OldSystemsScheduleNothing) {
    // The gate opens at exactly 6. A version that cannot be read counts as 0 and is therefore
    // treated as too old.
    const std::pair<const char*, std::size_t> versions[] = {{"5.9", 0}, {"abc", 0}, {"", 0}, {"6", 1}, {"14", 1}};
    for (const auto& [version, expected] : versions) {
        // The calls pile up on one host for the whole loop; without clearing, "14" would count the
        // call made for "6" as well and give 2.
        host->calls.clear();
        // The manager is shared across the rounds, so the expected counts hold only if the version
        // is asked for again on each show.
        host->answers["ApplicationManager.getDeviceOSVersion"] = std::string(version);
        ZEMALocalNotifications::sharedManager()->showLocalNotification("T", "M", 1, 1, storeBackdrop());
        EXPECT_EQ(shows().size(), expected) << version;
    }
}

TEST_F(Notifications, TheStoreBackdropIsShownAtOnceWithTheCatalogueText) {
    // The literal text "message" and an empty text both stand for "use the catalogue", which is
    // chosen by id; any other text, as in the third call, is passed on as it is.
    manager().addNewNotification(15000, 30, "Hatch", "message", storeBackdrop());
    manager().addNewNotification(15001, 30, "Hatch", "", storeBackdrop());
    manager().addNewNotification(15002, 30, "Hatch", "Own text", storeBackdrop());
    auto calls = shows();
    ASSERT_EQ(calls.size(), 3u);
    // Ids 15000 to 15002 all lie in the egg range, so one text serves the calls compared with it.
    // It is held as a HostValue to compare directly with a recorded argument.
    const engine::HostValue catalogue = std::string("A new EGG is ready to hatch. Come back to find him a new home. 😃");
    EXPECT_EQ(calls[0].args,
              (engine::HostArgs{std::string("Hatch"), catalogue, 30, 15000, storeBackdrop(), std::string("false")}));
    EXPECT_EQ(calls[1].args[1], catalogue);
    EXPECT_EQ(calls[2].args[1], engine::HostValue(std::string("Own text")));
}

// A host that records, at the moment of the show call, the composed picture it is given.
class PictureCheckingHost : public gametest::FakeHost {
public:
    explicit PictureCheckingHost(std::string writable) : writable_(std::move(writable)) {}
    engine::HostValue call(const std::string& className, const std::string& method, const std::string& signature,
                           const engine::HostArgs& args) override {
        // The size is tested first because args[4], the picture path, is read next. That path is
        // relative to the writable folder, so the folder is put in front.
        if (method == "showLocalNotification" && args.size() == 6)
            pictureAtShow = readPng(writable_ + std::get<std::string>(args[4]));
        // The call is still passed on to the base class, which records it; otherwise shows() would
        // stay empty.
        return FakeHost::call(className, method, signature, args);
    }
    // Stays empty when no show call came or when the file could not be opened at that moment; a
    // later show call overwrites it.
    std::optional<engine::Image> pictureAtShow;

private:
    std::string writable_;
};

// Replaces the host of the base fixture with the checking one and provides the three source
// pictures that a composed picture is made of.
class ComposedPicture : public Notifications {
protected:
    ComposedPicture() {
        auto checking = std::make_unique<PictureCheckingHost>(writableDir);
        // The base constructor gave its version answer to the previous host, so the new one needs
        // its own to pass the version gate.
        checking->answers["ApplicationManager.getDeviceOSVersion"] = std::string("8.1");
        // Both raw pointers are taken before the move below empties the unique_ptr. The runtime
        // then owns the host, and shows() reads through this pointer, so it must name the new one.
        host = checking.get();
        picturing = checking.get();
        runtime.setHost(std::move(checking));
        // Each source has one solid colour, red for the backdrop, blue for the icon and green for
        // the picture, so a single pixel tells which layer is on top.
        writeAsset(storeBackdrop(), png(64, 32, {200, 0, 0, 255}));
        writeAsset(folders::storePath + "notification-icon.png", png(40, 30, {0, 0, 200, 255}));
        writeAsset("Images/Egg.png", png(100, 50, {0, 200, 0, 255}));
    }
    PictureCheckingHost* picturing = nullptr;
};

TEST_F(ComposedPicture, IsWrittenAsAPngBeforeTheNotificationIsShown) {
    manager().addNewNotification(5, 90, "Title", "message", "Images/Egg.png");
    EXPECT_TRUE(shows().empty()) << "shown only once the picture is written";
    // Writing the picture and the show call that follows it wait on the main queue; nothing
    // reaches the host until it is run.
    runtime.mainQueue().runPending();

    auto calls = shows();
    ASSERT_EQ(calls.size(), 1u);
    // The path is built from the id, 5 giving "NotoficationImage/5.png", and replaces the asset
    // path that was passed in. Its folder is what turns the flag to "true".
    EXPECT_EQ(calls[0].args, (engine::HostArgs{std::string("Title"), std::string(manager().textForNotification(5)), 90,
                                               5, std::string("NotoficationImage/5.png"), std::string("true")}));
    ASSERT_TRUE(picturing->pictureAtShow.has_value()) << "the file was there when the host was called";
    const engine::Image& picture = *picturing->pictureAtShow;
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 320);
    // The channels are widened to int so that a failed comparison prints numbers instead of
    // characters.
    auto colourAt = [&](int x, int y) {
        const std::uint8_t* p = picture.at(x, y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Rows from the top: the icon in the top-left corner, the picture in the middle, the
    // stretched backdrop everywhere else, right up to the far corners.
    EXPECT_EQ(colourAt(2, 2), (std::vector<int>{0, 0, 200, 255}));
    // The icon is 40 by 30 and drawn at its own size: (37, 27) is just inside its far corner,
    // while (42, 2) and (2, 32) are just past its right and lower edges.
    EXPECT_EQ(colourAt(37, 27), (std::vector<int>{0, 0, 200, 255}));
    EXPECT_EQ(colourAt(42, 2), (std::vector<int>{200, 0, 0, 255}));
    EXPECT_EQ(colourAt(2, 32), (std::vector<int>{200, 0, 0, 255}));
    EXPECT_EQ(colourAt(320, 160), (std::vector<int>{0, 200, 0, 255}));
    // A 100 by 50 picture centred on 640 by 320 starts at x = (640 - 100) / 2 = 270 and y = (320 -
    // 50) / 2 = 135. So (272, 137) is just inside it and (267, 160) just left of it.
    EXPECT_EQ(colourAt(272, 137), (std::vector<int>{0, 200, 0, 255}));
    EXPECT_EQ(colourAt(267, 160), (std::vector<int>{200, 0, 0, 255}));
    EXPECT_EQ(colourAt(639, 319), (std::vector<int>{200, 0, 0, 255}));
}

TEST_F(ComposedPicture, AFailedSaveShowsNothing) {
    // A directory where the picture file should go: the write cannot replace it.
    fs::create_directories(writableDir + "NotoficationImage/9.png/inside");
    engine::LogCapture quiet;
    manager().addNewNotification(9, 90, "Title", "message", "Images/Egg.png");
    // The queue has to run before the check: a composed picture shows nothing until then, so the
    // test would pass even if the save had worked.
    runtime.mainQueue().runPending();
    EXPECT_TRUE(shows().empty());
}

TEST_F(ComposedPicture, WeekendNotificationsOnAWednesdayNoon) {
    // Wednesday 15 November 2023, 12:00:00 in UTC.
    const char* savedZone = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards the pointer serves only to tell an unset zone from an empty one.
    std::string saved = savedZone ? savedZone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The clock is moved by the difference, so that getTime() lands on the wanted moment whatever
    // it showed before.
    runtime.clock().advance(1700049600.0 - GameApplication::getTime());
    {
        engine::LogCapture quiet;
        LocalNotificationManager::setFridaySatDayNotification();
    }
    // The zone is put back before the first assertion, since a failing ASSERT leaves the test at
    // once and would otherwise leave UTC set for the tests that follow.
    if (savedZone) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    runtime.mainQueue().runPending();

    auto calls = shows();
    ASSERT_EQ(calls.size(), 2u);
    // These are the delays of the Wednesday noon case in WeekendDelays, here reached through the
    // clock and the local time zone.
    EXPECT_EQ(calls[0].args,
              (engine::HostArgs{std::string("Get It Now!"), manager().textForNotification(700006), 194400, 700006,
                                std::string("NotoficationImage/700006.png"), std::string("true")}));
    EXPECT_EQ(calls[1].args,
              (engine::HostArgs{std::string("Get It Now!"), manager().textForNotification(700007), 252000, 700007,
                                std::string("NotoficationImage/700007.png"), std::string("true")}));
    // Each notification has a picture file named after its own id, so the second does not
    // overwrite the first.
    EXPECT_TRUE(fs::exists(writableDir + "NotoficationImage/700007.png"));
}

}  // namespace
