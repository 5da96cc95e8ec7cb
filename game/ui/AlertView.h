// AlertView: a modal message box on the router layer — dimmed backdrop, a window with a title
// and a message, a row of titled buttons and a close cross. A button tells the delegate which
// one it was and closes the box; the cross or a tap outside the window only closes it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Weak.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // `alertTag` of the view, and the tag of the pressed button (its place in the row).
    virtual void alertViewCallBack(int alertTag, int buttonIndex) {}
};

class AlertView : public engine::Node {
public:
    static AlertView* create(const std::string& title, const std::string& message, AlertViewDelegate* delegate);
    bool init(const std::string& title, const std::string& message, AlertViewDelegate* delegate);

    void addButtonWithTitle(const std::string& title);
    // Adds "OK" when no button was added, lays out the row and puts the view on the router
    // layer above every panel.
    void show();
    void loadCrossButton();
    void loadCrossButton(const std::string& picture);
    void setTouchEnable();
    void buttonCallBack(engine::MenuItem* item);
    void crossCallBack(engine::MenuItem* item);

    AlertViewDelegate* delegate() const { return alertDelegate.get(); }

    // Not owned; reads as null once a delegate that is an engine object is gone.
    engine::InterfaceRef<AlertViewDelegate> alertDelegate;
    engine::Size viewSize;
    std::vector<std::string> buttonTitles;
    std::string titleText;
    int alertTag = -1;
    engine::Weak<engine::Menu> buttonMenu;
    engine::Weak<engine::Sprite> windowBackground;
    engine::Weak<engine::MenuItem> crossButton;
    std::string messageText;

    static constexpr int zOrder = 1000;

private:
    void touchEnded(engine::Touch& touch);
};
