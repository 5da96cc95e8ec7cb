// StoryScenes.cpp: the story scenes shown after won levels — layered pictures of the yard,
// the cave, the chapters and the eggs, with falling items, pose changes, dialogue and the two
// rewards — each ending with the day-completed sprite and the continue button.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/StoredCounters.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/story/DynamicLabel.h"
#include "game/story/ScenePictures.h"
#include "game/story/Shake.h"

namespace actions = engine::actions;

namespace {

// Used both for the stored count and for the text of the label, so the two agree.
constexpr int offlineHintReward = 3;

using scenepictures::component;
using scenepictures::fill;
using scenepictures::guard;
using scenepictures::scientist;

// Half the size a node is drawn at.
engine::Vec2 halfDrawn(const engine::Node* node) {
    const engine::Size drawn = scaledSize(node);
    return {drawn.width * 0.5f, drawn.height * 0.5f};
}

// What every loader needs: the panel, its frame and the ways pieces are put on it.
class Stage {
public:
    // Delayed callbacks hold copies of a Stage. A copy carries the measures taken here and a
    // reference to the panel, so it outlives the loader that made it but must not be used once the
    // panel is gone.
    explicit Stage(GlyphtalePanel& panel)
        : W(panel.visibleSize.width), H(panel.visibleSize.height), s(StorePanel::deviceScale()), panel_(panel) {}

    // The panel's width and height and the device scale.
    const float W, H, s;

    // These spots are shared so that a picture replacing another lands exactly where the first one
    // was, as the seated scientist and his later poses do.
    engine::Vec2 seatSpot() const { return {W - 115 * s, H * 0.5f - 25 * s}; }
    engine::Vec2 holeSpot() const { return {W * 0.5f - 70 * s, H * 0.5f - 150 * s}; }
    engine::Vec2 diggerSpot() const { return {W * 0.5f + 18 * s, H * 0.5f + 25 * s}; }
    engine::Vec2 floorSpot() const { return {W * 0.5f, H * 0.25f}; }

    // A character or an item.
    engine::Sprite* add(const std::string& picture, engine::Vec2 at, float scaleFactor = 1.0f, int z = 2,
                        const std::string& name = {}) const {
        // The scale factor multiplies the device scale, so 0.85 means 85 percent of the picture's
        // usual size on that device.
        engine::Sprite* sprite = engine::Sprite::create(picture);
        sprite->setScale(s * scaleFactor);
        sprite->setPosition(at);
        put(sprite, z, name);
        return sprite;
    }

    // A picture over the whole window, scaled like the background.
    engine::Sprite* addFullScreen(const std::string& picture, int z, const std::string& name = {}) const {
        engine::Sprite* sprite = engine::Sprite::create(picture);
        scaleLikeBackground(sprite);
        sprite->setPosition(W * 0.5f, H * 0.5f);
        put(sprite, z, name);
        return sprite;
    }

    void scaleLikeBackground(engine::Node* node) const {
        // Without a background the node simply keeps the scale it has.
        if (engine::Sprite* background = panel_.background.get())
            node->setScale(background->scaleX(), background->scaleY());
    }

    // Removes the panel's child of that name, if it has one.
    void remove(const std::string& name) const {
        // Takes away one node per call, so scenes give a name to one node at a time and reuse it
        // only after the first is gone.
        if (engine::Node* node = panel_.childByName(name)) node->removeFromParent(true);
    }

    // For nodes kept by pointer or weak handle. The membership check comes before the node is
    // touched, so a piece that has already left the panel is passed over.
    void remove(engine::Node* node) const {
        if (GameApplication::isContainObject(&panel_, node)) node->removeFromParent(true);
    }

    // Replaces the layer of that name with another full-screen picture at z-order 2.
    engine::Sprite* swap(const std::string& name, const std::string& picture) const {
        // The old layer goes before the new one takes its name, so that a later swap or removal by
        // that name finds the new picture. If there is no such layer, the picture is just added.
        remove(name);
        return addFullScreen(picture, 2, name);
    }

    // An item waiting just above the top edge, in the middle.
    engine::Sprite* itemAbove(const std::string& picture, const std::string& name = {},
                              float scaleFactor = 1.0f) const {
        // Added at an empty position first, because the drawn height is known only once the sprite
        // exists and is scaled. With H = 800 and an item drawn 100 high, its centre goes to 850
        // and its lower edge rests on the top edge.
        engine::Sprite* item = add(picture, {}, scaleFactor, 2, name);
        item->setPosition(W * 0.5f, H + halfDrawn(item).y);
        return item;
    }

    // An item dropping in from above the top edge with a back-in ease, to the floor.
    engine::Sprite* fallingItem(const std::string& picture, const std::string& name = {}) const {
        // It lands after 1 s, so steps that take the item away are timed later than that.
        engine::Sprite* item = itemAbove(picture, name);
        drop(item, H * 0.25f, 1.0f);
        return item;
    }

    // The item's x is read when the action is built, not when it runs, so any sideways placement
    // has to be done before this call.
    static engine::TimedAction* fall(const engine::Node* item, float targetY, float duration) {
        return actions::easeBackIn(actions::moveTo(duration, {item->positionX(), targetY}));
    }

    static void drop(engine::Node* item, float targetY, float duration) {
        item->runAction(fall(item, targetY, duration));
    }

    // "guardBGBack" behind everything, "guardBGFront" in front of the guard.
    void yardBackdrop(bool named = false) const {
        // The layers take z-orders 0 and 2 and leave 1 free for the guard, who walks or sleeps
        // between them. The names are given only on request; loadScientistIdea looks for them to
        // tell whether the yard is already there.
        addFullScreen(guard("guardBGBack.png"), 0, named ? "guardBGBack" : "");
        addFullScreen(guard("guardBGFront.png"), 2, named ? "guardBGFront" : "");
    }

    engine::Sprite* walkingGuard(const std::string& name = {}) const {
        engine::Sprite* walker = add(guard("Jongli_guard.png"), {W * 0.5f, H * 0.5f + 45 * s}, 1.0f, 1, name);
        const float y = walker->positionY();
        // Negating the horizontal scale turns the guard round at each end of his walk. It is built
        // by a function because the sequence needs two separate actions, not one used twice.
        auto mirror = [] {
            return actions::custom(0, [](engine::Node* node) { node->setScaleX(-node->scaleX()); }, {});
        };
        // One round takes 6 s: from the middle to half a width beyond the left edge, a turn, and
        // back. With W = 400 he goes from x = 200 to -200. The second turn restores his first
        // facing, so the loop can start over.
        walker->runAction(actions::repeatForever(actions::sequence(
            {actions::moveTo(3.0f, {-W * 0.5f, y}), mirror(), actions::moveTo(3.0f, {W * 0.5f, y}), mirror()})));
        return walker;
    }

    engine::Sprite* seatedScientist(const std::string& name = {}) const {
        return add(scientist("Scientist_sitting.png"), seatSpot(), 1.0f, 2, name);
    }

    // A thought bubble over his head with a blinking bulb in it.
    static void thoughtBubble(engine::Sprite* thinker) {
        // The bubble is a child of the thinker and the bulb a child of the bubble, so both take
        // his scale and vanish with him. Their positions therefore use unscaled content sizes, not
        // drawn ones.
        engine::Sprite* bubble = engine::Sprite::create(scientist("Thought-bubble.png"));
        bubble->setPosition(0, thinker->contentSize().height + bubble->contentSize().height * 0.5f);
        thinker->addChild(bubble, 1);
        engine::Sprite* bulb = engine::Sprite::create(scientist("Idea bulb.png"));
        bulb->setPosition(bubble->contentSize().width * 0.5f, bubble->contentSize().height * 0.65f);
        bubble->addChild(bulb, 1);
        // Fades of zero length switch the bulb at once: dark for a second, lit for a second,
        // beginning dark.
        bulb->runAction(actions::repeatForever(actions::sequence(
            {actions::fadeTo(0, 75), actions::delay(1.0f), actions::fadeTo(0, 255), actions::delay(1.0f)})));
    }

    // The cave: its back layer "holeBack" and a front layer "holeFront".
    void cave(const std::string& front) const {
        // Both layers have z-order 2, so the order of adding puts the front one over the back.
        // Scenes then change the picture by swapping "holeFront" alone.
        addFullScreen(scientist("Word-Game_Deepdelve_minning bg.png"), 2, "holeBack");
        addFullScreen(fill(front), 2, "holeFront");
    }

    void secondHole() const {
        engine::Sprite* hole = engine::Sprite::create(scientist("Hole_5.png"));
        // Scaled like the background, not by the device scale, so that it fits the cave picture.
        // This comes before placing, since the right edge is set 50 scaled pixels from the side by
        // the drawn width.
        scaleLikeBackground(hole);
        hole->setPosition(W - 50 * s - halfDrawn(hole).x, H * 0.5f + 45 * s);
        put(hole, 2, "secondHole");
    }

    DynamicLabel* dialogue(const std::string& text, const std::function<engine::Vec2(engine::Vec2)>& place) const {
        DynamicLabel* label = DynamicLabel::create(text);
        label->setScale(s);
        // The placement gets half the drawn size, so the scale must be set first. Adding half.x to
        // a left margin, or taking it from a right one, keeps that edge fixed whatever the length
        // of the text.
        label->setPosition(place(halfDrawn(label)));
        panel_.addChild(label, 2);
        // The panel remembers the latest line as its dialogueLabel; a line shown before it is not
        // removed here.
        panel_.dialogueLabel = label;
        return label;
    }

    // Calls at times after now, in one sequence on the panel.
    void timeline(const std::vector<std::pair<float, std::function<void()>>>& steps) const {
        // Expects the steps in order of time and turns their times into the gaps between them:
        // 2.0, 3.5 and 6.0 become delays of 2.0, 1.5 and 2.5. Steps with equal times run one after
        // the other with no delay, and one listed too late runs right after its predecessor
        // instead of at its own time.
        std::vector<engine::TimedAction*> sequence;
        float now = 0;
        for (const auto& [at, call] : steps) {
            if (at > now) sequence.push_back(actions::delay(at - now));
            now = std::max(now, at);
            sequence.push_back(actions::call(call));
        }
        panel_.runAction(actions::sequence(sequence));
    }

    // Starts a sequence of its own, so it counts from this call and not from the end of a timeline
    // started beside it.
    void endAt(float time) const { panel_.endSceneAfter(time); }

    GlyphtalePanel& panel() const { return panel_; }

private:
    void put(engine::Node* node, int z, const std::string& name) const {
        // An empty name means the node gets none, so lookups by name do not come across it.
        if (name.empty())
            panel_.addChild(node, z);
        else
            panel_.addChild(node, z, name);
    }

    GlyphtalePanel& panel_;
};

// The yard, the seated scientist (then what `alsoBeforeItem` adds) and an item that falls
// beside him; at 2 s both go and he takes the new pose at his seat. A second sequence ends
// the scene at `end`.
void itemThenPose(const Stage& stage, const std::string& item, const std::string& pose, float end,
                  const std::function<void()>& alsoBeforeItem = {}) {
    stage.yardBackdrop();
    // Weak handles, because the nodes are used again only 2 s later and may have left the panel by
    // then.
    engine::Weak<engine::Sprite> sitter = stage.seatedScientist();
    // Called at once, before this function returns, so the caller's callback may capture its own
    // locals by reference.
    if (alsoBeforeItem) alsoBeforeItem();
    engine::Weak<engine::Sprite> falling = stage.fallingItem(scientist(item));
    stage.timeline({{2.0f, [stage, sitter, falling, pose] {
                         stage.remove(sitter.get());
                         stage.remove(falling.get());
                         stage.add(scientist(pose), stage.seatSpot());
                     }}});
    // The end has to come after the pose change at 2 s; with 3.0 the new pose is seen for one
    // second before the scene closes.
    stage.endAt(end);
}

}  // namespace

void GlyphtalePanel::loadStoneAndBG() {
    const Stage stage(*this);
    // Shows the first picture and lets a repeating 2 s tick move on to the second, where
    // loadComponent drops the stones and sets the scene's end.
    componentIndex = 1;
    componentSprite = stage.addFullScreen(component("1.png"), 0);
    // The tick keeps counting after the second picture, and the limit of 2 is what stops it from
    // loading more.
    runAction(actions::repeatForever(actions::sequence({actions::delay(2.0f), actions::call([this] {
                                                            ++componentIndex;
                                                            if (componentIndex <= 2) loadComponent();
                                                        })})));
}

void GlyphtalePanel::loadComponent() {
    const Stage stage(*this);
    // The old picture goes first, since both lie at z-order 0 and cover the whole window.
    stage.remove(componentSprite.get());
    componentSprite = stage.addFullScreen(component(std::to_string(componentIndex) + ".png"), 0);
    // Only the second picture has the stones and the ending.
    if (componentIndex != 2) return;
    const float W = stage.W, H = stage.H;
    engine::Sprite* left = stage.add(component("Stone 1.png"), {}, 1.0f, 1);
    // The two halves meet at the middle: the left one's right edge and the right one's left edge
    // both lie at W / 2. With W = 400 and halves drawn 120 wide, the centres are at 140 and 260.
    // Equal targets and durations drop them together.
    left->setPosition(W * 0.5f - halfDrawn(left).x, H + halfDrawn(left).y);
    engine::Sprite* right = stage.add(component("Stone 2.png"), {}, 1.0f, 1);
    right->setPosition(W * 0.5f + halfDrawn(right).x, H + halfDrawn(right).y);
    Stage::drop(left, H * 0.25f, 1.0f);
    Stage::drop(right, H * 0.25f, 1.0f);
    // Kept so that loadFireBG can clear the stones away.
    stoneLeft = left;
    stoneRight = right;
    // Counted from the second picture, which itself comes 2 s in, so the whole scene lasts 5 s.
    stage.endAt(3.0f);
}

void GlyphtalePanel::loadFireBG() {
    const Stage stage(*this);
    // Carries the picture numbers on from the stone scene: this starts at 3, and the first tick,
    // at 2 s, makes it 4 and calls loadFire. Later ticks go past the limit and load nothing.
    componentIndex = 3;
    componentSprite = stage.addFullScreen(component("3.png"), 0);
    stage.remove(stoneLeft.get());
    stage.remove(stoneRight.get());
    runAction(actions::repeatForever(actions::sequence({actions::delay(2.0f), actions::call([this] {
                                                            ++componentIndex;
                                                            if (componentIndex <= 4) loadFire();
                                                        })})));
}

void GlyphtalePanel::loadFire() {
    const Stage stage(*this);
    stage.remove(componentSprite.get());
    componentSprite = stage.addFullScreen(component(std::to_string(componentIndex) + ".png"), 0);
    // The fire picture stays for 1.5 s. It is then removed before the yard is built, because the
    // yard's back layer takes the same z-order 0, and the scene ends as soon as the yard stands.
    runAction(actions::sequence({actions::delay(1.5f), actions::call([this] {
                                     Stage(*this).remove(componentSprite.get());
                                     loadGuard();
                                     endScene();
                                 })}));
}

// Sets up the yard with the walking guard and the seated scientist but schedules no ending;
// loadFire calls endScene itself right after it.
void GlyphtalePanel::loadGuard() {
    const Stage stage(*this);
    stage.yardBackdrop();
    stage.walkingGuard();
    stage.seatedScientist();
}

// Lays the yard with named layers and sets no ending. The names keep loadScientistIdea from laying
// the yard a second time.
void GlyphtalePanel::loadOnlyBG() { Stage(*this).yardBackdrop(true); }

// The name is how loadGuardGettingSenseless takes the walker away once he is to fall asleep.
void GlyphtalePanel::loadOnlyGuardMoving() { Stage(*this).walkingGuard("guardOnlyMoving"); }

void GlyphtalePanel::loadOnlyGuardSleeping() {
    const Stage stage(*this);
    // At z-order 1, like the walking guard, so the yard's front layer covers him in the same way.
    engine::Sprite* sleeper = stage.add(guard("Jongli_Sleep.png"), {}, 1.0f, 1, "guardOnlySleeping");
    sleeper->setPosition(sleeper->contentSize().width * 0.5f - 5 * stage.s, stage.H * 0.5f + 45 * stage.s);
}

void GlyphtalePanel::loadGuardGettingSenseless() {
    const Stage stage(*this);
    const float W = stage.W, H = stage.H, s = stage.s;
    stage.yardBackdrop();
    Stage::thoughtBubble(stage.seatedScientist("scientist"));
    engine::Sprite* liquid = stage.add(scientist("Liquid-Chloroform.png"), {}, 1.0f, 1);
    liquid->setPosition(5 * s + halfDrawn(liquid).x, H * 0.5f - 75 * s);
    // The target scale is absolute, so it includes the device scale: the puddle shrinks to a fifth
    // of its picture's usual size over 5 s and then removes itself.
    liquid->runAction(actions::sequence({actions::scaleTo(5.0f, 0.2f * s), actions::removeSelf()}));
    loadOnlyGuardMoving();
    // The guard falls asleep at 4.9 s, just before the liquid is gone. Removing the walker by name
    // also ends his endless walk, and removing the scientist takes the thought bubble with him.
    // The happy pose then stays for 3 s.
    stage.timeline(
        {{4.9f,
          [this, stage, W, H, s] {
              stage.remove("guardOnlyMoving");
              loadOnlyGuardSleeping();
              stage.remove("scientist");
              stage.add(scientist("Scientist_happy.png"), {W * 0.5f, H * 0.5f - 175 * s}, 1.0f, 2, "scientistHappy");
          }},
         {7.9f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistIdea() {
    const Stage stage(*this);
    // Each yard layer is added only if no child has its name, so this loader works both alone and
    // after loadOnlyBG.
    if (!childByName("guardBGBack")) stage.addFullScreen(guard("guardBGBack.png"), 0);
    if (!childByName("guardBGFront")) stage.addFullScreen(guard("guardBGFront.png"), 2);
    Stage::thoughtBubble(stage.seatedScientist());
    stage.endAt(3.0f);
}

// Brings neither a yard nor an ending, so whatever runs with it has to supply both.
void GlyphtalePanel::loadScientistOnlyIdea() { Stage::thoughtBubble(Stage(*this).seatedScientist()); }

// The map lands after 1 s, both it and the sitter give way to the new pose at 2 s, and the scene
// ends at 3 s.
void GlyphtalePanel::loadScientistGettingMap() { itemThenPose(Stage(*this), "Asset 1.png", "Scientist_map.png", 3.0f); }

void GlyphtalePanel::loadScientistGettingHammer() {
    const Stage stage(*this);
    const float W = stage.W, H = stage.H, s = stage.s;
    stage.yardBackdrop();
    stage.seatedScientist();
    engine::Sprite* axe = stage.itemAbove(scientist("Asset 2.png"));
    // Has to match where the fall ends, at the middle in x and a quarter of the height in y,
    // because the jump is measured from here.
    const engine::Vec2 landed{W * 0.5f, H * 0.25f};
    const engine::Vec2 bench{W - 190 * s, H * 0.5f - 50 * s};
    // The jump takes a relative distance, hence bench minus landed. With W = 400, H = 800 and s =
    // 1 that is (210, 350) minus (200, 200), a move of (10, 150).
    axe->runAction(actions::sequence(
        {Stage::fall(axe, landed.y, 1.0f), actions::delay(0.1f), actions::jumpBy(0.5f, bench - landed, 60 * s, 1)}));
    // The line comes up at 1.1 s, after the 1.0 s fall and 0.1 s pause, just as the axe starts its
    // jump. Ending at 8.1 s leaves 7 s to read it.
    stage.timeline({{1.1f,
                     [stage, W, H, s] {
                         stage.dialogue("AXE - Now I can dig a hole. But I need to make the guard sleep anyhow...",
                                        [W, H, s](engine::Vec2 half) -> engine::Vec2 {
                                            return {W - half.x - 15 * s, H * 0.5f + 250 * s};
                                        });
                     }},
                    {8.1f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGettingChloroform() {
    const Stage stage(*this);
    const float W = stage.W, H = stage.H, s = stage.s;
    stage.yardBackdrop();
    // Follows the same course as itemThenPose, written out because a line of dialogue and a name
    // come with the pose.
    engine::Weak<engine::Sprite> sitter = stage.seatedScientist();
    engine::Weak<engine::Sprite> bottle = stage.fallingItem(scientist("Asset 4.png"));
    stage.timeline({{2.0f, [stage, sitter, bottle, W, H, s] {
                         stage.remove(sitter.get());
                         stage.remove(bottle.get());
                         stage.add(scientist("Scientist_Chloroform.png"), stage.seatSpot(), 1.0f, 2, "scientist");
                         DynamicLabel* line =
                             stage.dialogue("Chloroform! Now I can use chloroform to make the guard senseless...",
                                            [W, H, s](engine::Vec2 half) -> engine::Vec2 {
                                                return {W - half.x - 15 * s, H * 0.5f + 250 * s};
                                            });
                         line->setName("lblChloroform");
                     }}});
    // Five seconds after the pose and its line appear, so that there is time to read.
    stage.endAt(7.0f);
}

void GlyphtalePanel::loadScientistPouringChloroform() {
    const Stage stage(*this);
    stage.yardBackdrop();
    stage.add(scientist("Scientist_Chloroform.png"), stage.seatSpot(), 1.0f, 2, "scientist");
    // The scientist is removed by name because the full-screen picture that follows shows the
    // scene anew in place of the single pose; it is seen for 2 s.
    stage.timeline({{2.0f,
                     [stage] {
                         stage.remove("scientist");
                         stage.addFullScreen(scientist("Scientist-pour-chloroform.png"), 2);
                     }},
                    {4.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGettingApple() {
    const Stage stage(*this);
    // The cover is laid over the hole spot before the apple falls. Capturing the stage by
    // reference is sound only because itemThenPose calls this before it returns.
    itemThenPose(stage, "Asset 7.png", "Scientist_Apple.png", 3.0f,
                 [&stage] { stage.add(scientist("Asset 3.png"), stage.holeSpot(), 0.85f); });
}

void GlyphtalePanel::loadScientistDigging() {
    const Stage stage(*this);
    stage.yardBackdrop();
    // At 0.4 this is the hole at its small stage; loadScientistDiggingWithAmount draws the same
    // picture at a size chosen by its caller.
    stage.add(scientist("Hole_4.png"), stage.holeSpot(), 0.4f);
    stage.add(scientist("Scientist_Digger.png"), stage.diggerSpot());
    stage.endAt(2.0f);
}

void GlyphtalePanel::loadScientistGettingHoleCover() {
    const Stage stage(*this);
    stage.yardBackdrop();
    stage.seatedScientist("scientist");
    stage.add(scientist("Hole_4.png"), stage.holeSpot(), 0.4f);
    engine::Sprite* cover = stage.itemAbove(scientist("Asset 3.png"), "", 0.85f);
    // The cover falls for 1 s, rests for 0.5 s and slides for 1 s, so it lies on the hole at 2.5 s
    // and is seen there until the scene ends at 5 s.
    cover->runAction(actions::sequence(
        {Stage::fall(cover, stage.H * 0.25f, 1.0f), actions::delay(0.5f), actions::moveTo(1.0f, stage.holeSpot())}));
    stage.endAt(5.0f);
}

void GlyphtalePanel::loadScientistDiggingWithAmount(float amount) {
    const Stage stage(*this);
    stage.yardBackdrop();
    // The amount is the hole's scale factor, multiplied by the device scale: 0.4 gives the hole of
    // loadScientistDigging and 1.0 the full picture. The value is used as it comes, without
    // limits.
    stage.add(scientist("Hole_4.png"), stage.holeSpot(), amount);
    stage.add(scientist("Scientist_Digger.png"), stage.diggerSpot());
    stage.add(scientist("Asset 3.png"), stage.floorSpot(), 0.85f);
    stage.endAt(2.0f);
}

void GlyphtalePanel::loadScientistCoveredHole(float holeScale) {
    // Adds no yard, so a backdrop has to come from a loader run before it. Unlike the version
    // without an argument, it sets its own ending.
    const Stage stage(*this);
    stage.add(scientist("Scientist_Digger.png"), stage.diggerSpot());
    stage.add(scientist("Hole_4.png"), stage.holeSpot(), holeScale);
    stage.add(scientist("Asset 3.png"), stage.floorSpot(), 0.85f);
    stage.endAt(5.0f);
}

void GlyphtalePanel::loadScientistCoveredHole() {
    // Only puts the cover on the hole; the backdrop and the ending are left to others.
    const Stage stage(*this);
    stage.add(scientist("Asset 3.png"), stage.holeSpot(), 0.85f);
}

void GlyphtalePanel::loadScientistGettingPest() {
    const Stage stage(*this);
    stage.add(scientist("Hole_4.png"), stage.holeSpot());
    stage.add(scientist("Scientist_Digger.png"), stage.diggerSpot(), 1.0f, 2, "scientist");
    stage.add(scientist("Asset 3.png"), stage.floorSpot(), 0.85f);
    // The pest appears at 2 s and the ending follows at 4.5 s, while it is still shaking.
    stage.timeline({{2.0f,
                     [stage] {
                         engine::Sprite* pest =
                             stage.add(scientist("Poka live.png"), stage.holeSpot(), 0.7f, 2, "livePest");
                         // Repeated so that the pest does not come to rest for good after one 4 s
                         // run. When the scene ends, 2.5 s in, progress is 0.625, the fade is 0.25
                         // and the jitter can still reach 37.5 of its 50 pixels.
                         pest->runAction(actions::repeatForever(Shake::create(4.0f, 1.0f, 50.0f)));
                     }},
                    {4.5f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGettingFreaking() {
    const Stage stage(*this);
    stage.add(scientist("Hole_4.png"), stage.holeSpot());
    stage.add(scientist("Scientist_Digger.png"), stage.diggerSpot(), 1.0f, 2, "scientist");
    stage.add(scientist("Asset 3.png"), stage.floorSpot(), 0.85f);
    engine::Sprite* pest = stage.add(scientist("Poka live.png"), stage.holeSpot(), 0.7f, 2, "livePest");
    // Runs once. The pest is replaced at 3.5 s, when progress is 0.875 and the fade 0.75, so the
    // jitter has sunk to at most 5 pixels and the dead pest takes its place without a visible
    // jump.
    pest->runAction(Shake::create(4.0f, 1.0f, 20.0f));
    // Each pose has its own name, and the next step removes it by that name: "scientist" gives way
    // to "scientistFreak", and that one to "scientistCrying". Renaming one means changing the step
    // that removes it too.
    stage.timeline({{2.0f,
                     [stage] {
                         stage.remove("scientist");
                         stage.add(scientist("Scientist_freaking.png"), stage.diggerSpot(), 1.0f, 2, "scientistFreak");
                     }},
                    {3.5f,
                     [stage] {
                         stage.remove("livePest");
                         stage.add(scientist("Poka dead.png"), stage.holeSpot(), 0.7f, 2, "deadPest");
                         stage.remove("scientistFreak");
                         stage.add(scientist("Scientist_cry.png"), stage.diggerSpot(), 1.0f, 2, "scientistCrying");
                     }},
                    {6.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistMakingSample() {
    const Stage stage(*this);
    stage.add(scientist("Hole_4.png"), stage.holeSpot());
    Stage::thoughtBubble(stage.seatedScientist("scientist"));
    engine::Sprite* cover = stage.add(scientist("Asset 3.png"), {}, 0.85f);
    // Placed after it is added, because its left edge is to lie 10 scaled pixels in and that needs
    // the drawn width.
    cover->setPosition(10 * stage.s + halfDrawn(cover).x, stage.H * 0.25f);
    stage.add(scientist("Poka dead.png"), stage.holeSpot(), 0.7f, 2, "deadPest");
    // The tube starts falling at 2 s and lands at 3 s. Half a second later it goes, together with
    // the scientist and the dead pest, and a single picture of him holding the tube replaces the
    // three.
    stage.timeline({{2.0f, [stage] { stage.fallingItem(scientist("Asset 6.png"), "tube"); }},
                    {3.5f,
                     [stage] {
                         for (const char* name : {"scientist", "tube", "deadPest"}) stage.remove(name);
                         stage.add(scientist("Scientist_test-tube.png"), stage.seatSpot());
                     }},
                    {6.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistMining() {
    const Stage stage(*this);
    stage.add(scientist("Hole_4.png"), stage.holeSpot());
    Stage::thoughtBubble(stage.seatedScientist("scientist"));
    stage.add(scientist("Asset 3.png"), stage.floorSpot(), 0.85f);
    // Removing the seated scientist also removes his thought bubble, which is his child. The
    // jumping pose sits at the hole's x but 55 scaled pixels higher than the hole's centre.
    stage.timeline({{2.5f,
                     [stage] {
                         stage.remove("scientist");
                         stage.add(scientist("Scientist_jump in hole.png"),
                                   {stage.W * 0.5f - 70 * stage.s, stage.H * 0.5f - 95 * stage.s}, 1.0f, 2,
                                   "scientistInHole");
                     }},
                    {5.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistMiningWithDialogue() {
    const Stage stage(*this);
    stage.cave("0");
    // The cave is seen alone for 1.5 s, then the line stays for 4.5 s before the ending.
    stage.timeline({{1.5f,
                     [stage] {
                         stage.dialogue("This soil is so much hard, I need a shovel to dig it.",
                                        [stage](engine::Vec2 half) -> engine::Vec2 {
                                            return {185 * stage.s + half.x, stage.H * 0.5f - 80 * stage.s};
                                        });
                     }},
                    {6.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGettingShovel() {
    const Stage stage(*this);
    stage.cave("0");
    stage.fallingItem(scientist("Asset 9.png"), "assetShovel");
    // The shovel lands at 1 s and goes at 2 s. The new front layer gets the name "holeFrontFinal",
    // so a later removal of "holeFront" leaves it in place.
    stage.timeline({{2.0f,
                     [stage] {
                         stage.remove("assetShovel");
                         stage.remove("holeFront");
                         stage.addFullScreen(fill(1), 2, "holeFrontFinal");
                     }},
                    {4.5f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistWithShovel() {
    const Stage stage(*this);
    stage.cave("1 1");
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistGettingDynamite() {
    const Stage stage(*this);
    stage.cave("1");
    // Steps through the front pictures and gives the bomb with the second change. The bomb flies
    // for 0.5 s from 4.0 s, so it has arrived well before the button is hidden again at 6.0 s.
    stage.timeline({{2.0f, [stage] { stage.swap("holeFront", fill("1 1")); }},
                    {4.0f,
                     [this, stage] {
                         stage.swap("holeFront", fill("1 2"));
                         loadBombReward();
                     }},
                    {6.0f,
                     [this, stage] {
                         // Does nothing here unless a shovel loader has left its item on the same
                         // panel.
                         stage.remove("assetShovel");
                         // The menu must still be on the panel and the button still alive, since
                         // both are handles that other steps may have emptied by this time.
                         if (GameApplication::isContainObject(this, bombMenu.get()) && bombButton)
                             bombButton->setVisible(false);
                         stage.addFullScreen(fill("1 2"), 2, "holeFrontFinal");
                     }},
                    {8.5f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGettingBanana() {
    const Stage stage(*this);
    stage.cave("1 2");
    // Falls for 1.5 s and so lies still for half a second before it is taken away and the front
    // picture changes.
    Stage::drop(stage.itemAbove(scientist("Asset 10.png"), "Banana"), stage.H * 0.5f - 150 * stage.s, 1.5f);
    stage.timeline({{2.0f,
                     [stage] {
                         stage.remove("Banana");
                         stage.swap("holeFront", scientist("Word-Game_Deepdelve_minning_Banana.png"));
                     }},
                    {4.5f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGettingHint() {
    const Stage stage(*this);
    stage.cave("2");
    // The reward starts with the new picture. Its message lasts 1.5 s and is gone at 3.5 s, a
    // second before the scene ends.
    stage.timeline({{2.0f,
                     [this, stage] {
                         stage.swap("holeFront", fill(3));
                         loadHintReward();
                     }},
                    {4.5f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGettingBlaster() {
    const Stage stage(*this);
    stage.cave("3");
    // The item has no name because this scene does not remove it; it lands at 1 s and lies there
    // until the ending.
    Stage::drop(stage.itemAbove(scientist("Asset 12.png")), stage.H * 0.5f - 115 * stage.s, 1.0f);
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistFixedBlaster() {
    const Stage stage(*this);
    stage.cave("4");
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistApplyingDynamite() {
    const Stage stage(*this);
    stage.cave("5");
    // The hole is added after the swap, so that with equal z-orders it lies over the new front
    // picture and not beneath it.
    stage.timeline({{4.0f,
                     [stage] {
                         stage.swap("holeFront", fill(6));
                         stage.secondHole();
                     }},
                    {6.5f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistRescue() {
    const Stage stage(*this);
    stage.cave("7");
    // Added after the cave layers, which share its z-order, so that it is drawn over them.
    stage.secondHole();
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistGettingWeak() {
    const Stage stage(*this);
    stage.cave("8");
    stage.secondHole();
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistGettingMedicine() {
    const Stage stage(*this);
    stage.cave("8");
    // The medicine goes by the name "Banana", the name the step at 2 s removes; the two uses have
    // to change together.
    engine::Sprite* medicine = stage.itemAbove(scientist("Asset 5.png"), "Banana");
    // Half the drawn height is added so that the lower edge, not the centre, comes to rest 150
    // scaled pixels up.
    Stage::drop(medicine, 150 * stage.s + halfDrawn(medicine).y, 1.5f);
    stage.secondHole();
    stage.timeline({{2.0f,
                     [stage] {
                         stage.remove("Banana");
                         stage.swap("holeFront", fill(9));
                     }},
                    {4.5f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistThinkRide() {
    const Stage stage(*this);
    stage.cave("10");
    stage.secondHole();
    // The line appears after 1.5 s, with its left edge 100 scaled pixels left of the middle, and
    // has 4.5 s to be read.
    stage.timeline({{1.5f,
                     [stage] {
                         stage.dialogue(
                             "I need a special tool. By using that tool I can get out from this cave.",
                             [stage](engine::Vec2 half) -> engine::Vec2 {
                                 return {stage.W * 0.5f - 100 * stage.s + half.x, stage.H * 0.5f - 80 * stage.s};
                             });
                     }},
                    {6.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistGetOutFromCave() {
    const Stage stage(*this);
    stage.cave("11");
    stage.secondHole();
    // Three front pictures in turn, at the start, at 2 s and at 3.5 s. The second hole goes with
    // the last one, which is then seen alone for 2.5 s.
    stage.timeline({{2.0f, [stage] { stage.swap("holeFront", fill(12)); }},
                    {3.5f,
                     [stage] {
                         stage.swap("holeFront", fill(13));
                         stage.remove("secondHole");
                     }},
                    {6.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistLastChapter(int chapter) {
    const Stage stage(*this);
    // A chapter outside 1 to 7 adds no picture, but the ending is still scheduled, so the game
    // goes on. The layer's name is also one loadScientistIdea looks for, which would then add no
    // back layer of its own.
    if (chapter >= 1 && chapter <= 7)
        stage.addFullScreen(scientist("Artboard " + std::to_string(chapter) + ".png"), 0, "guardBGBack");
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistWithEggAndDialogue() {
    const Stage stage(*this);
    stage.addFullScreen(fill(14), 2, "holeBack");
    // The line is centred in the frame, so the placement leaves the label's half size unused.
    stage.timeline({{1.5f,
                     [stage] {
                         stage.dialogue("Hmm...! I need some chemicals to hatch the dino eggs.",
                                        [stage](engine::Vec2) -> engine::Vec2 {
                                            return {stage.W * 0.5f, stage.H * 0.5f - 100 * stage.s};
                                        });
                     }},
                    {6.0f, [this] { endScene(); }}});
}

void GlyphtalePanel::loadScientistWithElement() {
    const Stage stage(*this);
    stage.addFullScreen(fill(14), 2, "holeBack");
    // Lands at 1.5 s and lies still for the last second of the scene.
    Stage::drop(stage.itemAbove(scientist("Asset 13.png"), "Element"), stage.H * 0.5f - 150 * stage.s, 1.5f);
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistWithEgg(int egg) {
    const Stage stage(*this);
    // Egg pictures start after number 14, so egg 1 shows 15 and egg 4 shows 18. Egg 5 would give
    // 19, the picture of the cracking eggs; the number is not checked here.
    stage.addFullScreen(fill(egg + 14), 2, "holeBack");
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadCrackingEggs() {
    const Stage stage(*this);
    stage.addFullScreen(fill(19), 2, "holeBack");
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistWithDino(int dino) {
    const Stage stage(*this);
    // Dinosaur 1 shows picture 20 and dinosaur 2 shows 21; the next number, 22, is where the gun
    // scene starts. The argument is not checked.
    stage.addFullScreen(fill(dino + 19), 2, "holeBack");
    stage.endAt(2.5f);
}

void GlyphtalePanel::loadScientistGettingGun() {
    const Stage stage(*this);
    stage.addFullScreen(fill(22), 2, "holeBack");
    engine::Sprite* gun = stage.itemAbove(scientist("Asset 14.png"), "Element");
    // Moved sideways before the drop, because the fall takes over the x it finds when it is built.
    // The right edge ends 150 scaled pixels from the frame's side.
    gun->setPositionX(stage.W - 150 * stage.s - halfDrawn(gun).x);
    Stage::drop(gun, stage.H * 0.5f - 150 * stage.s, 1.5f);
    // The gun lands at 1.5 s and rests for 0.7 s. Then it and the picture go, and one new picture
    // replaces both for the last 2.5 s.
    stage.timeline({{2.2f,
                     [stage] {
                         stage.remove("holeBack");
                         stage.remove("Element");
                         stage.addFullScreen(fill(23), 2, "holeFront");
                     }},
                    {4.7f, [this] { endScene(); }}});
}

namespace {

// A cave picture alone that gives way to its next picture at 2 s.
void pictureThenNext(const Stage& stage, int first, int next) {
    stage.addFullScreen(fill(first), 2, "holeBack");
    // The picture number is captured by value, as the callback runs after this function has
    // returned. The ending goes through the stage's panel because a free function has no panel of
    // its own.
    stage.timeline({{2.0f,
                     [stage, next] {
                         stage.remove("holeBack");
                         stage.addFullScreen(fill(next), 2, "holeFront");
                     }},
                    {4.5f, [stage] { stage.panel().endScene(); }}});
}

}  // namespace

void GlyphtalePanel::loadScientistFreeze() { pictureThenNext(Stage(*this), 24, 25); }

void GlyphtalePanel::loadScientistReturnToPresent() { pictureThenNext(Stage(*this), 27, 28); }

void GlyphtalePanel::loadBombReward() {
    // The reward is for the newest level only: with levelIndex 5, the highest completed level must
    // be 6. After a replay of an earlier level the highest is larger and nothing is given.
    const int maxLevel = getMaxCompletedLevel();
    engine::log("Max Level %d current %d\n", maxLevel, levelIndex);
    engine::Menu* menu = bombMenu.get();
    engine::MenuItem* button = bombButton.get();
    // The bomb menu and its button are needed too, for the count is written on the button and the
    // bomb flies to the menu.
    if (maxLevel != levelIndex + 1 || !GameApplication::isContainObject(this, menu) || !button) return;

    const Stage stage(*this);
    // The level's win hid the bomb menu; the button shows again with its new count.
    menu->setVisible(true);
    button->setVisible(true);
    // The stored number, the panel's bombCount and the label's text change together here, so they
    // stay equal. If the button has no such label, none of them changes.
    if (auto* count = dynamic_cast<engine::Label*>(button->childByTag(labelTag))) {
        const int bombs = storedCounters::saturatingAdd(getBombNumber(), 1);
        count->setVisible(true);
        count->setText("FREE(" + std::to_string(bombs) + ")");
        setBombNumber(bombs);
        bombCount = bombs;
    }
    engine::Sprite* bomb = engine::Sprite::create(folders::glyphtaleImagesPath + "bomb.png");
    bomb->setScale(0.8f * stage.s);
    bomb->setPosition(stage.W * 0.5f, 150 * stage.s + halfDrawn(bomb).y);
    addChild(bomb, 3, "bomb");
    // The menu's position can serve as the target as it stands, because the bomb and the menu are
    // both children of this panel.
    bomb->runAction(actions::sequence({actions::moveTo(0.5f, menu->position()), actions::removeSelf()}));
}

void GlyphtalePanel::loadHintReward() {
    const int maxLevel = getMaxCompletedLevel();
    engine::log("Max Level %d current %d\n", maxLevel, levelIndex);
    // The same test as for the bomb, so replaying an earlier level adds no hints; no button or
    // menu is needed here.
    if (maxLevel != levelIndex + 1) return;

    const Stage stage(*this);
    const float W = stage.W, H = stage.H, s = stage.s;
    // Stores the new total, not the gain: the count read now plus the reward.
    setAvailableHintNumber(storedCounters::saturatingAdd(getHintNumber(), offlineHintReward));

    engine::Sprite* hint = engine::Sprite::create(scientist("btn-Hints_normal.png"));
    hint->setScale(0.5f * s);
    hint->setPosition(W - 150 * s, 150 * s + halfDrawn(hint).y);
    addChild(hint, 3, "hint");
    // The picture rises for 1 s to a point 150 scaled pixels above the top edge and is then
    // removed out of sight.
    hint->runAction(actions::sequence({actions::moveTo(1.0f, {W * 0.5f, H + 150 * s}), actions::removeSelf()}));

    engine::Label* label =
        createLabel(std::to_string(offlineHintReward) + " offline hints added", fonts::raleway, 35 * s);
    // The box is fixed so that the shrinking overflow set below has bounds to fit the text into on
    // narrow screens.
    label->setDimensions({W - 50 * s, 150 * s});
    label->setColor(engine::colors::white);
    label->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    label->setBold(true);
    label->setOutline({255, 255, 255, 255}, 3);
    label->setOverflow(engine::LabelOverflow::Shrink);
    label->setPosition(W * 0.5f, H * 0.5f + 250 * s);
    addChild(label, 10);
    // The message removes itself, so the scene that started it has no need to keep track of it.
    label->runAction(actions::sequence({actions::delay(1.5f), actions::removeSelf()}));
}
