// The desktop host's ad on show, which the desktop window counts down: which ad, the seconds
// left of its watch time, and nothing once it has closed.
#include <gtest/gtest.h>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/HostBridge.h"
#include "host/desktop/DesktopHost.h"

namespace host {
namespace {

// A rewarded ad and an interstitial go through the same steps: load, wait, show, count down,
// close. Each case builds its own clock, entry points and host, so nothing carries over from the
// first to the second.
TEST(DesktopHostAdShow, CountsDownTheWatchTimeOfTheAdOnShow) {
    struct Case {
        AdKind kind;
        const char* className;
        const char* load;
        const char* show;
        const char* closed;
    };
    const Case cases[] = {
        {AdKind::AdmobRewarded, "FirebaseManager", "loadRewardedVideoAd", "showRewardedAd",
         "onFireAdmobRewardedVideoAdClosed"},
        {AdKind::FbInterstitial, "FBAudienceNetworkManager", "initInterstitialAd", "showInterstitialAd",
         "onInterstitialDismissed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        engine::Runtime runtime;  // where the entry points run
        engine::VirtualClock clock(1'700'000'000);
        engine::NativeEntryPoints entries;
        int closes = 0;
        // The counter shows that the close is reported once, in the same tick that ends the show.
        entries.add(c.className, c.closed, [&](const engine::HostArgs&) { ++closes; });
        DesktopHostConfig config;
        config.ad(c.kind).after = 0.5;
        config.ad(c.kind).watch = 4;
        DesktopHost host(config, clock, nullptr, entries);

        host.call(c.className, c.load, "(Ljava/lang/String;)V", {std::string("unit")});
        EXPECT_FALSE(host.adOnShow()) << "loading shows nothing";
        // Moving the clock alone delivers nothing; the load is answered in the tick that follows,
        // and only then is there an ad to show.
        clock.advance(0.5);
        host.tick();
        host.call(c.className, c.show, "()V", {});
        auto show = host.adOnShow();
        ASSERT_TRUE(show);
        EXPECT_EQ(show->kind, c.kind);
        EXPECT_DOUBLE_EQ(show->watch, 4);
        EXPECT_DOUBLE_EQ(show->secondsLeft, 4);

        // 2.5 of the 4 seconds pass, which leaves 1.5.
        clock.advance(2.5);
        host.tick();
        ASSERT_TRUE(host.adOnShow());
        EXPECT_DOUBLE_EQ(host.adOnShow()->secondsLeft, 1.5);

        // 2.5 + 1.5 reaches the watch time exactly, and that is already enough to close the ad.
        clock.advance(1.5);
        host.tick();
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(host.adOnShow()) << "gone with its close";
    }
}

}  // namespace
}  // namespace host
