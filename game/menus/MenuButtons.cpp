// MenuButtons.cpp: single-button menus, the toggle pictures and what the toggles switch.
#include "game/menus/MenuButtons.h"

#include "engine/core/Log.h"
#include "game/app/Constants.h"
#include "game/app/Sound.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/ui/StorePanel.h"

namespace menuButtons {

namespace {
std::string picture(const Pictures& pictures, bool on) { return buttonFolder() + (on ? pictures.on : pictures.off); }
}  // namespace

// The path is joined on the first call and then kept, so the returned reference stays valid for
// the rest of the run.
const std::string& buttonFolder() {
    static const std::string folder = folders::glyphtaleImagesPath + "Button/";
    return folder;
}

engine::MenuItem* addAlone(StorePanel* panel, engine::MenuItem* button, float scale, int zOrder,
                           const std::function<engine::Vec2(float halfWidth)>& place,
                           engine::MenuItem::Callback callback) {
    // The scale has to be set before the menu is placed, because place receives half of the scaled
    // width: a picture 200 wide at scale 0.5 passes 50.
    button->setScale(scale);
    button->setTag(StorePanel::buttonTag);
    button->setCallback(std::move(callback));
    engine::Menu* menu = engine::Menu::create({button});
    menu->alignItemsVertically(0);
    menu->setPosition(place(scaledSize(button).width * 0.5f));
    panel->addChild(menu, zOrder);
    return button;
}

engine::MenuItem* create(const Pictures& pictures, bool on) {
    // With on false, music gets btn-music-off.png as its normal picture and btn-music.png while
    // pressed, so a press previews the state the tap will bring.
    return StorePanel::createButton(picture(pictures, on), picture(pictures, !on));
}

void show(engine::MenuItem* toggle, const Pictures& pictures, bool on) {
    if (!toggle) return;
    toggle->setNormalPicture(picture(pictures, on));
    toggle->setSelectedPicture(picture(pictures, !on));
}

bool switchMusic() {
    const bool on = !sound::isMusicOn();
    sound::setMusicOn(on);
    return on;
}

bool switchSound() {
    const bool on = !sound::isSoundOn();
    sound::setSoundOn(on);
    return on;
}

bool switchVibration() {
    bool on = !GlyphtalePanel::isVibrateEnabled();
    GlyphtalePanel::setVibrate(on);
    return on;
}

void dimBackdrop(StorePanel& panel) {
    panel.loadBackgroundColor();
    // Tested only after loadBackgroundColor has had its chance to set the layer; with no layer
    // there is nothing to dim.
    if (panel.colorLayer) {
        panel.colorLayer->setOpacity(178);
        panel.colorLayer->setLocalZOrder(0);
    }
}

void musicTapped(engine::MenuItem* toggle) {
    engine::log("GTPause Music Callback");
    // The argument switchMusic() is evaluated before show is entered, so the choice is flipped and
    // stored even when toggle is null and no picture changes.
    show(toggle, music, switchMusic());
}

void soundTapped(engine::MenuItem* toggle) {
    engine::log("GTPause Sound Callback");
    show(toggle, sound, switchSound());
}

}  // namespace menuButtons
