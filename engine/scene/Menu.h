// Menu and MenuItem: buttons. A menu item shows a normal and a selected picture and runs its
// callback when activated; a menu holds items, claims a touch that begins on one of them
// (selecting it) and activates that item only when the touch ends on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Weak.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    static MenuItem* create(const std::string& normalPicture, const std::string& selectedPicture,
                            Callback callback = {});
    bool init(const std::string& normalPicture, const std::string& selectedPicture, Callback callback);

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Runs the callback (the menu calls it when a touch ends on the item).
    virtual void activate();
    virtual void select();
    virtual void unselect();
    bool isSelected() const { return selected_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Swaps the pictures (toggles show their state this way).
    void setNormalPicture(const std::string& path);
    void setSelectedPicture(const std::string& path);
    const std::string& normalPicture() const { return normalPath_; }
    const std::string& selectedPicture() const { return selectedPath_; }
    Sprite* normalSprite() const { return normal_; }
    Sprite* selectedSprite() const { return selectedSprite_; }

    // The picture on show.
    std::string imagePath() const override;

private:
    void layout();

    Callback callback_;
    Sprite* normal_ = nullptr;
    Sprite* selectedSprite_ = nullptr;
    std::string normalPath_, selectedPath_;
    bool selected_ = false;
    bool enabled_ = true;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(const std::vector<MenuItem*>& items);
    bool init() override;
    bool init(const std::vector<MenuItem*>& items);

    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The shown, enabled item under a world point, topmost first; null when none.
    MenuItem* itemAt(Vec2 world) const;

private:
    bool enabled_ = true;
    Weak<MenuItem> pressed_;
};

}  // namespace engine
