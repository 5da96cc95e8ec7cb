// Constants: the resource folders (relative to the asset root, each ending in "/") and the
// keys under which the game keeps its state in the settings store.
#pragma once

#include <string>

namespace folders {
// Inline variables, so all files that include this header share one object for each path. Many are
// built from others when the program starts, so a folder must be defined above the paths that use
// it.
inline const std::string fontsPath = "fonts/";
// File names are appended with nothing in between, as in "Database/" + "Glyphtale.sqlite", so the
// closing slash has to stay.
inline const std::string databasePath = "Database/";
inline const std::string imagesPath = "Images/";
inline const std::string soundPath = "Sound/";
inline const std::string adsSoundPath = soundPath + "Ads/";
inline const std::string qelSoundPath = soundPath + "QEL/";
inline const std::string popUpSoundPath = soundPath + "PopUp/";
inline const std::string lumipuckSoundPath = soundPath + "Lumipuck/";
inline const std::string popUpImagesPath = imagesPath + "PopUp/";
inline const std::string lumipuckImagesPath = imagesPath + "Lumipuck/";
inline const std::string lumipuckGlowsPath = lumipuckImagesPath + "Glows/";
inline const std::string huebladeSoundPath = soundPath + "Hueblade/";
inline const std::string huebladeImagesPath = imagesPath + "Hueblade/";
inline const std::string glyphtaleImagesPath = imagesPath + "Glyphtale/";
inline const std::string glyphtaleSoundPath = soundPath + "Glyphtale/";
// Built in two steps from imagesPath, giving "Images/Glyphtale/Mosaicplay/"; a change to either
// parent moves this folder too.
inline const std::string mosaicplayImagesPath = glyphtaleImagesPath + "Mosaicplay/";
// Parent of the three animation folders below, for example "Images/SkeletalAnimation/Animal/".
inline const std::string skeletalAnimationPath = imagesPath + "SkeletalAnimation/";
inline const std::string animalAnimationPath = skeletalAnimationPath + "Animal/";
inline const std::string spineOtherPath = skeletalAnimationPath + "SpineOther/";
inline const std::string humanAnimationPath = skeletalAnimationPath + "Human/";
inline const std::string productLandPath = imagesPath + "ProductLand/";
inline const std::string storePath = imagesPath + "Store/";
inline const std::string quitPanelPath = storePath + "QuitPanel/";
inline const std::string buttonPath = imagesPath + "Button/";
inline const std::string adsImagesPath = imagesPath + "Ads/";
inline const std::string adsIconPath = adsImagesPath + "Icon/";
// "Images/Ads/Button/", a different folder from buttonPath ("Images/Button/") and qelButtonPath
// ("Images/QEL/Button/").
inline const std::string adsButtonPath = adsImagesPath + "Button/";
inline const std::string shadersPath = imagesPath + "Shaders/";
inline const std::string plistPath = imagesPath + "Plist/";
inline const std::string qelImagesPath = imagesPath + "QEL/";
inline const std::string qelButtonPath = qelImagesPath + "Button/";
inline const std::string qelStorePath = qelImagesPath + "Store/";
inline const std::string eggsPath = imagesPath + "Eggs/";
inline const std::string resourceBarPath = imagesPath + "ResourceBar/";
}  // namespace folders

namespace storeKeys {
// The text, not the constant's name, identifies a stored value, and the two often differ. Renaming
// a constant is harmless, but changing its text makes values already saved under the old one
// unreachable.
inline constexpr const char* numberOfSessionPlayed = "numberOfSessionPlayed";
inline constexpr const char* firstTimePlayTimeStamp = "firstTimePlayTimeStamp";
// Subtracted from the current time to give the session seconds sent with ad events.
inline constexpr const char* sessionStartTimeStamp = "sessionStartTimeStamp";
// Selects the scores database: 1 and 3 give group "A", and any other value, including the 0 of a
// missing store, gives "B".
inline constexpr const char* userDomainId = "userDomainIdKey";
// Raised by one when a reward is reported, whereas videoAdsImpression is raised when the rewarded
// ad is closed.
inline constexpr const char* adCounter = "adCounterKey";
// Carries the outcome from showing an ad to closing it: showVideoAds writes false, reward writes
// true, and loadRewardAdsComplete goes on only when it reads true.
inline constexpr const char* isAdWatchCompleted = "isAdWatchCompleted";
// Holds a whole number, the reported amount without its fraction.
inline constexpr const char* watchAdRewardAmount = "watchAdRewardAmountKey";
inline constexpr const char* videoAdsImpression = "videoAdsImpression";
inline constexpr const char* crossPromoAdCounter = "crossPromoAdCounterKey";
inline constexpr const char* profileName = "profileName";
inline constexpr const char* hueBladeLevel = "hueBladeLevelKey";
inline constexpr const char* hueBladeIntermediateLevel = "hueBladeIntermediateLevelKey";
inline constexpr const char* hueBladeLevelFailed = "hueBladeLevelFailedKey";
inline constexpr const char* glyphtaleLevel = "glyphtaleLevelKey";
// The stored text has a "GT" prefix that the constant's name lacks; the hint and coin keys below
// use a lower-case "gt".
inline constexpr const char* maxCompletedLevel = "GTMaxCompletedLevelKey";
inline constexpr const char* bombNumber = "glyphtaleBombNumberKey";
inline constexpr const char* bombUsed = "glyphtaleIsBombUsed";
inline constexpr const char* initForFirstTime = "initForFirstTimeKey";
inline constexpr const char* vibrateEnable = "vibrateEnableKey";
// The player's music and sound choices, stored like the vibration choice (bool, default true).
inline constexpr const char* musicEnable = "musicEnableKey";
inline constexpr const char* soundEnable = "soundEnableKey";
inline constexpr const char* howToPlayTutorial = "howToPlayTutorialKey";
inline constexpr const char* blowUpUnusefulLetter = "blowUpUnusefulLetterKey";
inline constexpr const char* useBomb = "useBombKey";
inline constexpr const char* availableHint = "gtAvailHintKey";
inline constexpr const char* totalCoin = "gtTotalCoinKey";
inline constexpr const char* deviceOsVersion = "deviceOsVersion";
inline constexpr const char* deviceName = "deviceName";
inline constexpr const char* deviceUuid = "deviceUuid";
// Stored entirely in lower case, so the text cannot be derived from the constant's name.
inline constexpr const char* isInAppPurchased = "isinapppurchased";
}  // namespace storeKeys
