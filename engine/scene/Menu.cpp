// Menu.cpp: buttons and their touch handling.
#include "engine/scene/Menu.h"

#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Sprite.h"

namespace engine {

MenuItem* MenuItem::create(const std::string& normalPicture, const std::string& selectedPicture, Callback callback) {
    return createObject<MenuItem>(normalPicture, selectedPicture, std::move(callback));
}

// The item's anchor is its centre, while both sprites are anchored at their lower-left corner so
// that layout() can place them by plain offsets. The selected sprite exists only when a path is
// given; until then selectedSprite_ stays null and the other methods check for that.
bool MenuItem::init(const std::string& normalPicture, const std::string& selectedPicture, Callback callback) {
    setAnchorPoint({0.5f, 0.5f});
    callback_ = std::move(callback);
    normalPath_ = normalPicture;
    selectedPath_ = selectedPicture;
    normal_ = Sprite::create(normalPicture);
    normal_->setAnchorPoint({0, 0});
    addChild(normal_);
    if (!selectedPicture.empty()) {
        selectedSprite_ = Sprite::create(selectedPicture);
        selectedSprite_->setAnchorPoint({0, 0});
        selectedSprite_->setVisible(false);
        addChild(selectedSprite_);
    }
    layout();
    return true;
}

// The normal picture alone sets the item's size, and so its touch area. The selected picture is
// centred on it and may stick out: with 100x40 normal and 120x50 selected, it goes to (-10, -5).
// Must run again after either picture changes.
void MenuItem::layout() {
    Size size = normal_ ? normal_->contentSize() : Size{};
    setContentSize(size);
    if (selectedSprite_) {
        Size s = selectedSprite_->contentSize();
        selectedSprite_->setPosition((size.width - s.width) * 0.5f, (size.height - s.height) * 0.5f);
    }
}

void MenuItem::setNormalPicture(const std::string& path) {
    normalPath_ = path;
    if (normal_) normal_->setPicture(path);
    layout();
}

void MenuItem::setSelectedPicture(const std::string& path) {
    selectedPath_ = path;
    if (!selectedSprite_) {
        selectedSprite_ = Sprite::create(path);
        selectedSprite_->setAnchorPoint({0, 0});
        selectedSprite_->setVisible(selected_);
        addChild(selectedSprite_);
    } else {
        selectedSprite_->setPicture(path);
    }
    layout();
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item from its menu, so a reference is held until it returns.
    // The callback is copied too, because it may call setCallback() and replace the function being
    // run.
    Strong<MenuItem> keep(this);
    Callback callback = callback_;
    callback(this);
}

// Without a selected sprite only the flag changes, and the normal picture stays on show.
void MenuItem::select() {
    selected_ = true;
    if (selectedSprite_) {
        selectedSprite_->setVisible(true);
        normal_->setVisible(false);
    }
}

void MenuItem::unselect() {
    selected_ = false;
    if (selectedSprite_) selectedSprite_->setVisible(false);
    if (normal_) normal_->setVisible(true);
}

std::string MenuItem::imagePath() const { return selected_ && selectedSprite_ ? selectedPath_ : normalPath_; }

Menu* Menu::create() { return createObject<Menu>(); }
Menu* Menu::create(const std::vector<MenuItem*>& items) { return createObject<Menu>(items); }

bool Menu::init() {
    auto listener = std::make_shared<TouchListener>();
    listener->swallows = true;
    // Returning false leaves the touch unclaimed, which happens when the menu is disabled or no
    // usable item lies under it.
    listener->began = [this](Touch& touch) {
        if (!enabled_) return false;
        MenuItem* item = itemAt(touch.location());
        if (!item) return false;
        pressed_ = item;
        item->select();
        return true;
    };
    // Sliding off the pressed item unselects it and sliding back selects it again; other items
    // never take over the touch. An item disabled during the press counts as left, because
    // itemAt() skips it.
    listener->moved = [this](Touch& touch) {
        MenuItem* item = pressed_.get();
        if (!item) return;
        bool over = itemAt(touch.location()) == item;
        if (over && !item->isSelected()) item->select();
        if (!over && item->isSelected()) item->unselect();
    };
    listener->ended = [this](Touch& touch) {
        MenuItem* item = pressed_.get();
        // Cleared before the callback runs, so a press is finished whatever the callback does to
        // the menu.
        pressed_.reset();
        if (!item) return;
        Strong<Menu> keep(this);
        bool over = itemAt(touch.location()) == item;
        // Unselecting comes before activation, so the callback finds the item in its normal state
        // and may change its pictures.
        item->unselect();
        if (over) item->activate();
    };
    listener->cancelled = [this](Touch&) {
        if (MenuItem* item = pressed_.get()) item->unselect();
        pressed_.reset();
    };
    addTouchListener(listener);
    return true;
}

bool Menu::init(const std::vector<MenuItem*>& items) {
    init();
    for (MenuItem* item : items) addChild(item);
    return true;
}

// Children are in drawing order, so walking backwards meets the topmost first. The point is tested
// in the item's own space, which accounts for scale and rotation.
MenuItem* Menu::itemAt(Vec2 world) const {
    const auto& items = children();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(world);
        Size size = item->contentSize();
        if (Rect{0, 0, size.width, size.height}.contains(local)) return item;
    }
    return nullptr;
}

// Stacks the children downwards, centred on the menu's origin. The total starts at -padding
// because the loop adds one gap too many. Heights 40 and 60 with padding 10 give 110: the centres
// land at 35 and -25. This relies on centre anchors, as MenuItem::init sets.
void Menu::alignItemsVertically(float padding) {
    float total = -padding;
    for (Node* child : children()) total += scaledSize(child).height + padding;
    float y = total * 0.5f;
    for (Node* child : children()) {
        float h = scaledSize(child).height;
        child->setPosition(0, y - h * 0.5f);
        y -= h + padding;
    }
}

// Same scheme from left to right: widths 40 and 60 with padding 10 start at -55 and give centres
// at -35 and 25.
void Menu::alignItemsHorizontally(float padding) {
    float total = -padding;
    for (Node* child : children()) total += scaledSize(child).width + padding;
    float x = -total * 0.5f;
    for (Node* child : children()) {
        float w = scaledSize(child).width;
        child->setPosition(x + w * 0.5f, 0);
        x += w + padding;
    }
}

}  // namespace engine
