// The own-ad catalogue: records read and shuffled, the fields the panel reads, opening a
// game or its store page with its reports, the sibling-game table, and the download of a
// fresh copy of the catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ads/AdsFixture.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CrossPromoUnit.h"
#include "game/ads/ResourceDownloader.h"
#include "game/app/Constants.h"

namespace {

using catalogue::Entry;

// Feeds hand-written records to the catalogue functions, holds the sibling-game table against the
// asset manifest, and drives AdsManager and ResourceDownloader against the loopback server. Tests
// of pure functions and tables are plain TESTs; those that need HTTP, a host or a writable folder
// derive from AdsTest. Server routes and host answers are set before the call under test, because
// that call starts the work at once. Results that come later are awaited with runUntil, and settle
// runs before a check that nothing more arrived. Since the catalogue is shuffled, entries are
// compared by package id, which is field 1 of a record.
std::vector<std::string> packagesOf(const std::vector<Entry>& entries) {
    std::vector<std::string> packages;
    packages.reserve(entries.size());
    for (const Entry& entry : entries) packages.push_back(entry.at(1));
    return packages;
}

TEST(Catalogue, TheShuffleKeepsEveryEntryWithAPackageIdInSomeRandomOrder) {
    // A record is one comma-separated string: name, package id, icon, store id and an optional
    // loading picture. Record b has nothing between its first two commas, so its package id is
    // empty while the later fields keep their places.
    engine::ValueMap games{{"a", "Alpha,com.example.alpha,a.png,9000000001"},
                           {"b", "Blank,,b.png,9000000002,loading-b"},
                           {"c", "Gamma,com.example.gamma,c.png,9000000003"}};
    // Reading does not filter: the blank record still counts here, giving 3 entries, and only the
    // shuffle brings them down to 2.
    std::vector<Entry> entries = catalogue::readEntries(engine::Value(engine::ValueMap{{"zemaad", games}}));
    ASSERT_EQ(entries.size(), 3u);

    // Two packages can stand in 2 orders, so the set must end with exactly 2 members. The seeds
    // are fixed at 1 to 16, which makes the outcome the same on every run.
    std::set<std::vector<std::string>> orders;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        auto random = engine::makeSeededRandom(seed);
        std::vector<std::string> packages = packagesOf(catalogue::shuffled(entries, *random, "1000000001"));
        ASSERT_EQ(std::set<std::string>(packages.begin(), packages.end()),
                  (std::set<std::string>{"com.example.alpha", "com.example.gamma"}));
        // The set comparison above would hide a package listed twice; the count of the plain
        // vector shows it.
        ASSERT_EQ(packages.size(), 2u);
        orders.insert(packages);
    }
    EXPECT_EQ(orders.size(), 2u) << "both orders come up over the seeds";
}

TEST(Catalogue, ThisGamesOwnStoreIdAndRecordsWithoutAPackageAreDropped) {
    // Self is dropped because its store id, field 3, equals the id passed to the shuffle. Short
    // has one field and so no package id to read. One entry is left, which makes the expected
    // order independent of the seed.
    std::vector<Entry> entries = {{"Self", "com.example.self", "s.png", "1000000001"},
                                  {"Short"},
                                  {"Other", "com.example.other", "o.png", "9000000009"}};
    auto random = engine::makeSeededRandom(3);
    EXPECT_EQ(packagesOf(catalogue::shuffled(entries, *random, "1000000001")),
              (std::vector<std::string>{"com.example.other"}));
}

TEST(Catalogue, AMissingListOrGamesDictionaryReadsAsEmpty) {
    // A null value stands for a list that could not be read; the next line has a list whose
    // "zemaad" dictionary is absent. Both must give no entries.
    EXPECT_TRUE(catalogue::readEntries(engine::Value()).empty());
    EXPECT_TRUE(catalogue::readEntries(engine::Value(engine::ValueMap{{"zemaadReward", engine::ValueMap{}}})).empty());
}

TEST(Catalogue, TheStoreLinkNamesThisGameAndTheSourceTwice) {
    // The source is joined to the package with an underscore, then given again as the medium. %26
    // and %3D are the URL-encoded & and =, so the whole text can travel as the value of a single
    // parameter.
    EXPECT_EQ(catalogue::storeLink("com.tellosaur.game", "QuitPromoPanel"),
              "com.tellosaur.game_QuitPromoPanel%26utm_medium%3DQuitPromoPanel");
}

TEST(SiblingGames, TenRowsWithUniquePackagesAndLogos) {
    const auto& games = CrossPromoUnit::siblingGames();
    ASSERT_EQ(games.size(), 10u);
    std::set<std::string> packages;
    std::set<int> logos;
    for (const SiblingGame& game : games) {
        packages.insert(game.packageId);
        logos.insert(game.logoAnimationId);
        EXPECT_GE(game.logoAnimationId, 1000);
        EXPECT_LE(game.logoAnimationId, 9999);
        EXPECT_NE(std::string(game.soundFile).find(".mp3"), std::string::npos) << game.packageId;
    }
    // A set drops repeats, so 10 members from 10 rows proves that no two rows share a package id.
    EXPECT_EQ(packages.size(), 10u);
    EXPECT_EQ(logos.size(), 10u) << "a logo id names one game, so a fallback to the default is recognisable";
}

TEST(SiblingGames, AKnownPackageTakesItsRowAndTheEntrysIcon) {
    const SiblingGame& row = CrossPromoUnit::siblingGames()[3];
    // The entry's name differs from the row's title on purpose: the title checked below must come
    // from the table, and from the entry only the icon is taken.
    auto unit = CrossPromoUnit::create({"Any name", row.packageId, "icon-x.png", "9000000004"});
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->known);
    EXPECT_EQ(unit->packageId, row.packageId);
    EXPECT_EQ(unit->logoAnimationId, row.logoAnimationId);
    EXPECT_EQ(unit->animationId, row.animationId);
    EXPECT_EQ(unit->title, row.title);
    // The table holds a bare file name; the unit holds the path with the sound folder put in
    // front.
    EXPECT_EQ(unit->soundFile, folders::adsSoundPath + row.soundFile);
    EXPECT_EQ(unit->iconName, "icon-x.png");
}

TEST(SiblingGames, AnUnknownPackageKeepsTheDefaultGame) {
    const SiblingGame& fallback = CrossPromoUnit::defaultGame();
    auto unit = CrossPromoUnit::create({"Stranger", "com.example.stranger", "icon-s.png", "9000000099"});
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->known);
    // The unit carries the default game's package id, not the stranger's, so the known flag is
    // what tells this case from a real match.
    EXPECT_EQ(unit->packageId, fallback.packageId);
    EXPECT_EQ(unit->logoAnimationId, fallback.logoAnimationId);
    EXPECT_EQ(unit->title, fallback.title);
    // The entry's own icon-s.png is not used either: an unknown package gets a bundled default
    // icon.
    EXPECT_EQ(unit->iconName, "adicon-default-8.png");
}

TEST(SiblingGames, EveryRowHasItsLogoAndSoundInTheAssetManifest) {
    // The manifest of the asset pack, found from this folder's data path in the source tree.
    const std::filesystem::path manifestPath =
        (std::filesystem::path(TELLO_TEST_DATA) / "../../../../tools/assetgen/manifest.txt").lexically_normal();
    std::ifstream in(manifestPath);
    // Stops here when the manifest can't be opened, since an empty text would otherwise fail every
    // row below and hide the cause.
    ASSERT_TRUE(in) << manifestPath;
    std::stringstream text;
    text << in.rdbuf();
    const std::string manifest = text.str();
    for (const SiblingGame& game : CrossPromoUnit::siblingGames()) {
        // A skeleton line names its files without the extension.
        std::string files = CrossPromoUnit::logoSkeletonPath(game.logoAnimationId);
        // Cuts the 5 characters of ".skel" off the end, so the path must end in that extension.
        files.resize(files.size() - std::string(".skel").size());
        std::string skeleton = "skeleton ";
        // The closing space makes the match end with the file name, so a longer name that starts
        // the same way does not count.
        skeleton.append(files).append(" ");
        EXPECT_NE(manifest.find(skeleton), std::string::npos) << skeleton;
        std::string sound = "sound ";
        sound.append(folders::adsSoundPath).append(game.soundFile).append(" ");
        EXPECT_NE(manifest.find(sound), std::string::npos) << sound;
    }
    for (const char* package : {"com.example.pebbleparade", "com.example.cometcourier", "com.example.lanternlagoon",
                                "com.example.mossgarden"}) {
        // The commas on both sides ask for the package as a whole field of a record, not as part
        // of a longer id.
        EXPECT_NE(manifest.find(std::string(",") + package + ","), std::string::npos) << package;
    }
}

class CatalogueManagerThreads : public adstest::AdsTest {};

TEST_F(CatalogueManagerThreads, ReadsTheAssetCatalogueAndFetchesAFreshCopy) {
    // The route must exist before init, which starts the download as well as reading the asset.
    server.route("/plist/online-config.plist", {200, "fresh copy"});
    writeCatalogue({"One,com.example.one,one.png,9000000001,loading-one", "Two,com.example.two,two.png,9000000002",
                    "Blank,,blank.png,9000000003"});
    AdsManager* ads = AdsManager::sharedManager();
    ads->init();
    // Three records were written and the one with a blank package id is gone.
    ASSERT_EQ(ads->adsList.size(), 2u);
    EXPECT_EQ(ads->application, &app);
    // The shuffle may put either game first, so each index is identified by its package before its
    // loading picture is checked.
    for (int i = 0; i < 2; ++i) {
        if (ads->getAdsBundleId(i) == "com.example.one")
            EXPECT_EQ(ads->getAdsLoading(i), "loading-one");
        else
            EXPECT_EQ(ads->getAdsLoading(i), "adloding-default") << "a record of four fields";
    }
    // The list above came from the asset; the download goes to a separate file in the writable
    // folder, which appears only after frames have run.
    const std::string copy = writableDir + "online-config.plist";
    ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(copy); }));
    EXPECT_EQ(server.targets().front(), "/plist/online-config.plist");
    std::ifstream in(copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "fresh copy");
}

TEST_F(CatalogueManagerThreads, AMissingCatalogueGivesAnEmptyList) {
    AdsManager* ads = AdsManager::sharedManager();
    ads->init();
    EXPECT_TRUE(ads->adsList.empty());
    // An index past the end of the list answers with an empty string.
    EXPECT_EQ(ads->getAdsBundleId(0), "");
}

// Which host calls and which report opening a game makes.
class OpeningAGame : public adstest::AdsTest {
protected:
    // The answers are set first because openURLAds picks its branch by asking the host whether the
    // game is installed. Settling afterwards gives the report time to reach the server.
    void open(bool installed) {
        host->answers["ApplicationManager.isGameInstalledWithPackageName"] = installed;
        host->answers["ApplicationManager.getApplicationPackageName"] = std::string("com.tellosaur.game");
        AdsManager::sharedManager()->openURLAds("com.example.one", "QuitPromoPanel");
        settle();
    }
    // Gives empty arguments unless exactly one event was logged, so a missing or a doubled event
    // fails the comparison in the test.
    engine::HostArgs eventArgs() const {
        auto events = host->callsTo("logAnalyticEvent");
        return events.size() == 1 ? events[0].args : engine::HostArgs{};
    }
    // Unless exactly one report arrived this returns a text such as "<2 reports>", which matches
    // none of the searches and shows the count in the failure message.
    std::string report() const {
        auto reports = targetsUnder("/reports/cross_promo_ad_status");
        return reports.size() == 1 ? reports[0] : "<" + std::to_string(reports.size()) + " reports>";
    }
};

TEST_F(OpeningAGame, AnInstalledGameIsStarted) {
    open(true);
    EXPECT_EQ(eventArgs(), (engine::HostArgs{std::string("gaeOpenGame_QuitPromoPanel_com.example.one"),
                                             std::string("0"), std::string("0"), 1}));
    auto started = host->callsTo("startInstalledGameWithPackageName");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, (engine::HostArgs{std::string("com.example.one")}));
    EXPECT_TRUE(host->callsTo("startGameFromPlayStoreWithPackageName").empty());
    // The three flags are searched as one run with & at both ends, which fixes their order and
    // keeps a value such as 10 from passing as 1.
    EXPECT_NE(report().find("&install_clicked=1&store_open=0&game_open=1&"), std::string::npos) << report();
    EXPECT_NE(report().find("&install_clicked_timestamp="), std::string::npos) << report();
}

TEST_F(OpeningAGame, AMissingGameOpensItsStorePageWithThisGameAsReferrer) {
    open(false);
    EXPECT_EQ(eventArgs(), (engine::HostArgs{std::string("gaeOpenURL_QuitPromoPanel_com.example.one"), std::string("0"),
                                             std::string("0"), 1}));
    auto store = host->callsTo("startGameFromPlayStoreWithPackageName");
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store[0].args,
              (engine::HostArgs{std::string("com.example.one"),
                                std::string("com.tellosaur.game_QuitPromoPanel%26utm_medium%3DQuitPromoPanel")}));
    // Exactly one of the two host calls may happen, so each test also checks that the other one
    // was not made.
    EXPECT_TRUE(host->callsTo("startInstalledGameWithPackageName").empty());
    EXPECT_NE(report().find("&install_clicked=1&store_open=1&game_open=0&"), std::string::npos) << report();
}

// A delegate that counts what it was told.
struct Recorder : ResourceDownloaderDelegate {
    void downloadSuccess(const std::string& name) override { succeeded.push_back(name); }
    void downloadFailed(const std::string& name) override { failed.push_back(name); }
    std::vector<std::string> succeeded, failed;
};

class DownloadThreads : public adstest::AdsTest {};

// The file name is the last segment of the URL's path: a query or fragment never reaches it,
// and a segment that is no safe file name gives none (the download is then refused).
TEST_F(DownloadThreads, TheUrlSplitsAtItsPathsLastSlashOrBackslash) {
    struct Case {
        const char* url;
        const char* base;
        const char* name;
    };
    // The slash inside "next=x/y.png" comes after the question mark and must not move the split.
    // When the name is refused, as for ".." or a line break, the base is still given and only the
    // name is empty.
    const Case cases[] = {
        {"http://h/a/b/file.plist", "http://h/a/b/", "file.plist"},
        {"http://h/a\\file.plist", "http://h/a\\", "file.plist"},
        {"file.plist", "", "file.plist"},
        {"http://h/dir/", "http://h/dir/", ""},
        {"http://h/a/online-config.plist?udid=secret-7&next=x/y.png", "http://h/a/", "online-config.plist"},
        {"http://h/a/file.plist#part/two", "http://h/a/", "file.plist"},
        {"http://h/a/?online-config.plist", "http://h/a/", ""},
        {"http://h/a/..", "http://h/a/", ""},
        {"http://h/a/bad\nname.plist", "http://h/a/", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ResourceDownloader::baseUrlOf(c.url), c.base) << c.url;
        EXPECT_EQ(ResourceDownloader::fileNameOf(c.url), c.name) << c.url;
    }
}

TEST_F(DownloadThreads, AQueryInTheUrlStaysOutOfTheFileNameAndTheLog) {
    // Routed by prefix because the request still carries its query to the server; only the file
    // name and the log leave it out.
    server.routePrefix("/plist/online-config.plist?", {200, "<plist/>"});
    Recorder recorder;
    // Must be in place before the downloader is created, or the first lines logged would be
    // missed.
    engine::LogCapture capture;
    auto downloader = ResourceDownloader::create(server.url("/plist/online-config.plist?udid=secret-7"));
    downloader->delegate = &recorder;
    ASSERT_TRUE(runUntil([&] { return !recorder.succeeded.empty() || !recorder.failed.empty(); }));
    EXPECT_EQ(recorder.succeeded, (std::vector<std::string>{"online-config.plist"}));
    EXPECT_TRUE(std::filesystem::exists(writableDir + "online-config.plist"));

    // This path ends at a slash, so the name is empty although the query ends in something that
    // looks like one.
    downloader = ResourceDownloader::create(server.url("/plist/?udid=secret-7&f=online-config.plist"));
    downloader->delegate = &recorder;
    ASSERT_TRUE(runUntil([&] { return !recorder.failed.empty(); }));
    EXPECT_TRUE(capture.mentions("refused: bad file name")) << "a URL that names no file";
    for (const std::string& line : capture.lines()) EXPECT_EQ(line.find("secret-7"), std::string::npos) << line;
    for (const auto& entry : std::filesystem::directory_iterator(writableDir))
        EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();
}

TEST_F(DownloadThreads, ACompleteAnswerIsStoredAndReportedByName) {
    server.route("/plist/online-config.plist", {200, "<plist/>"});
    Recorder recorder;
    // The download starts inside create, yet setting the delegate on the next line is in time,
    // because the outcome is reported while frames run.
    auto downloader = ResourceDownloader::create(server.url("/plist/online-config.plist"));
    downloader->delegate = &recorder;
    ASSERT_TRUE(runUntil([&] { return !recorder.succeeded.empty() || !recorder.failed.empty(); }));
    EXPECT_EQ(recorder.succeeded, (std::vector<std::string>{"online-config.plist"}));
    EXPECT_TRUE(recorder.failed.empty());
    EXPECT_TRUE(std::filesystem::exists(writableDir + "online-config.plist"));
}

TEST_F(DownloadThreads, AFailedAnswerLeavesNoFileAndIsReported) {
    server.route("/plist/online-config.plist", {500, "broken"});
    Recorder recorder;
    auto downloader = ResourceDownloader::create(server.url("/plist/online-config.plist"));
    downloader->delegate = &recorder;
    ASSERT_TRUE(runUntil([&] { return !recorder.failed.empty(); }));
    EXPECT_EQ(recorder.failed, (std::vector<std::string>{"online-config.plist"}));
    EXPECT_TRUE(recorder.succeeded.empty());
    // The 500 answer has a body, "broken", and that body must not end up under the catalogue's
    // name.
    EXPECT_FALSE(std::filesystem::exists(writableDir + "online-config.plist"));
}

TEST_F(DownloadThreads, WithoutAnHttpClientTheDownloadFailsLater) {
    runtime.http()->shutDown();
    runtime.setHttp(nullptr);
    Recorder recorder;
    auto downloader = ResourceDownloader::create(server.url("/plist/online-config.plist"));
    downloader->delegate = &recorder;
    EXPECT_TRUE(recorder.failed.empty()) << "not before the delegate could be set";
    // The failure is put off to the next frame, so a caller gets it through the delegate just like
    // a failed request.
    driver.frames(1);
    EXPECT_EQ(recorder.failed, (std::vector<std::string>{"online-config.plist"}));
    // Puts a client back on the main queue, so the runtime has one again when the fixture is torn
    // down.
    runtime.setHttp(std::make_unique<engine::HttpClient>(runtime.mainQueue()));
}

TEST_F(DownloadThreads, ADownloaderDroppedBeforeTheAnswerReportsNothing) {
    server.route("/plist/online-config.plist", {200, "<plist/>"});
    Recorder recorder;
    auto downloader = ResourceDownloader::create(server.url("/plist/online-config.plist"));
    downloader->delegate = &recorder;
    // Destroys the downloader while its request is under way. The file is still written, so
    // storing it does not depend on the object; only the report to the delegate is lost.
    downloader.reset();
    ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(writableDir + "online-config.plist"); }));
    // The file may appear before a report would, so a stray one gets time to show up before the
    // lists are checked.
    settle();
    EXPECT_TRUE(recorder.succeeded.empty());
    EXPECT_TRUE(recorder.failed.empty());
}

}  // namespace
