// HeadlessDriver.cpp: frames, injected input, node search and tree dumps.
#include "engine/runtime/HeadlessDriver.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

void collect(Node* node, std::vector<Node*>& out) {
    // Unlike the dispatcher's walk, this one takes hidden and stopped nodes too and leaves the
    // filtering to the selector. The order is still drawing order, which is what an index counts
    // in.
    const auto& children = node->children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) collect(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i], out);
}

std::string relativeImage(const std::string& path) {
    // Only absolute paths are converted. Dumps and `image=` terms both go through here, so a path
    // copied from a dump matches in a selector. Without a runtime or its files, the path comes
    // back unchanged.
    if (path.empty() || path.front() != '/') return path;
    if (Runtime::exists() && Runtime::current().files()) return Runtime::current().files()->assetRelative(path);
    return path;
}

// A canvas that draws nothing and keeps the world rectangle around everything drawn on it, each
// piece cut to the clipping in force; fully transparent pieces do not count.
class DrawnArea : public Canvas {
public:
    // The first entry stands for the clipping around the whole drawing and is never popped, so
    // `clips_.back()` is valid throughout.
    explicit DrawnArea(std::optional<Rect> clip) { clips_.push_back(clip); }

    void drawImage(const Image&, Rect, Rect destination, const Transform& world, Color3, std::uint8_t opacity, bool,
                   DrawProgram) override {
        if (opacity > 0) add(world.apply(destination));
    }
    void fillRect(Rect rect, const Transform& world, Color4 color) override {
        if (color.a > 0) add(world.apply(rect));
    }
    // The new clip is cut to the current one before it is stored, so the last entry alone holds
    // the intersection of the whole stack.
    void pushClip(Rect worldRect) override { clips_.push_back(cut(worldRect)); }
    void popClip() override {
        if (clips_.size() > 1) clips_.pop_back();
    }

    const std::optional<Rect>& area() const { return area_; }

private:
    // The part of `rect` inside the clipping in force; of no area when nothing of it is.
    Rect cut(Rect rect) const {
        const std::optional<Rect>& clip = clips_.back();
        return clip ? clip->intersection(rect) : rect;
    }

    void add(Rect rect) {
        const Rect piece = cut(rect);
        // A piece wholly clipped away must not stretch the area. Otherwise the area grows to the
        // smallest rectangle around both: pieces at x 0 to 10 and x 20 to 30 give x 0 to 30, gap
        // included.
        if (piece.size.width <= 0 || piece.size.height <= 0) return;
        if (!area_) {
            area_ = piece;
            return;
        }
        const float x0 = std::min(area_->minX(), piece.minX()), y0 = std::min(area_->minY(), piece.minY());
        const float x1 = std::max(area_->maxX(), piece.maxX()), y1 = std::max(area_->maxY(), piece.maxY());
        area_ = Rect{x0, y0, x1 - x0, y1 - y0};
    }

    // Absent: nothing clips.
    std::vector<std::optional<Rect>> clips_;
    std::optional<Rect> area_;
};

// The clipping the node's ancestors put on it when the scene is drawn; absent when none does.
std::optional<Rect> clippingAbove(const Node& node) {
    std::optional<Rect> clip;
    auto narrow = [&clip](Rect rect) { clip = clip ? clip->intersection(rect) : rect; };
    // Starts at the parent, so a clip that the node itself sets is not counted here.
    for (const Node* up = node.parent(); up; up = up->parent()) {
        if (const auto* view = dynamic_cast<const ScrollView*>(up); view && view->clipsToBounds())
            narrow(view->viewRectInWorld());
        if (const auto* window = dynamic_cast<const ClippingRectNode*>(up); window && window->isClipping())
            narrow(window->nodeToWorldTransform().apply(window->clipRect()));
    }
    return clip;
}

// Splits at spaces and tabs outside quotes and drops the quote marks: `name="Play now" index=1`
// gives `name=Play now` and `index=1`. There is no escape for a quote inside a value. `any`
// records that a quote was seen, so a bare `""` still yields a term, an empty one, which the
// parser then rejects.
std::vector<std::string> splitTerms(const std::string& text, std::string* error) {
    std::vector<std::string> terms;
    std::string current;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any || !current.empty()) terms.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (quoted && error) *error = "unterminated quote";
    if (any || !current.empty()) terms.push_back(current);
    return terms;
}

}  // namespace

std::optional<NodeSelector> NodeSelector::parse(const std::string& text, std::string* error) {
    std::string problem;
    NodeSelector selector;
    // A selector parsed from text matches only shown nodes, while one built in code starts with
    // this off and matches hidden nodes too.
    selector.shownOnly = true;
    std::vector<std::string> terms = splitTerms(text, &problem);
    // Blank text is an error and not a selector that matches everything.
    if (terms.empty() && problem.empty()) problem = "empty selector";
    for (const std::string& term : terms) {
        auto eq = term.find('=');
        // Only the first `=` divides the term, so `text=a=b` looks for the text `a=b`. An empty
        // key is refused, but an empty value is allowed and matches only an empty property.
        if (eq == std::string::npos || eq == 0) {
            problem = "not a key=value term: " + term;
            break;
        }
        std::string key = term.substr(0, eq), value = term.substr(eq + 1);
        try {
            if (key == "class")
                selector.className = value;
            else if (key == "name")
                selector.name = value;
            else if (key == "image")
                selector.image = value;
            else if (key == "text")
                selector.text = value;
            else if (key == "tag")
                selector.tag = std::stoi(value);
            else if (key == "index")
                selector.index = std::stoi(value);
            else
                problem = "unknown key: " + key;
        } catch (const std::exception&) {
            // `std::stoi` throws both for text without leading digits and for a number too large
            // for an int, and both are reported this way.
            problem = "not a number: " + term;
        }
        if (!problem.empty()) break;
    }
    if (!problem.empty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return selector;
}

bool NodeSelector::matches(const Node& node) const {
    // A term that was not given does not restrict the match. The index plays no part here; `find`
    // and `findAimPoint` apply it to the list of matches.
    if (shownOnly && !node.isShown()) return false;
    if (className && node.className() != *className) return false;
    if (name && node.name() != *name) return false;
    if (tag && node.tag() != *tag) return false;
    if (image && relativeImage(node.imagePath()) != *image) return false;
    if (text && node.text() != *text) return false;
    return true;
}

HeadlessDriver::HeadlessDriver(Runtime& runtime) : runtime_(runtime) {}

void HeadlessDriver::frames(int count) {
    Director& director = runtime_.director();
    // `hasEnded` is tested before each frame, so a frame that ends the program still finishes and
    // still gets its hook call, and no further frame runs.
    for (int i = 0; i < count && !director.hasEnded(); ++i) {
        double dt = director.frameInterval();
        // The clock moves before the frame runs, so code inside the frame already reads the time
        // at its end: the first frame at 1/60 s sees about 0.0167, not 0.
        runtime_.clock().advance(dt);
        director.frame(dt);
        if (afterFrame_) afterFrame_();
    }
}

void HeadlessDriver::seconds(double seconds) {
    double interval = runtime_.director().frameInterval();
    // At 1/60 s a frame, 0.1 s gives 6 frames, while 0.005 s is 0.3 of a frame and rounds to none.
    frames(static_cast<int>(std::lround(seconds / interval)));
}

void HeadlessDriver::touchBegan(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Began, id, p); }
void HeadlessDriver::touchMoved(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Moved, id, p); }
void HeadlessDriver::touchEnded(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Ended, id, p); }
void HeadlessDriver::touchCancelled(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Cancelled, id, p); }

// Both events go into the queue before the frame, so the listener hears began and ended within
// that one frame, after any input posted earlier.
void HeadlessDriver::tap(Vec2 point) {
    touchBegan(point);
    touchEnded(point);
    frames(1);
}

// Uses the content box alone, whatever clips or covers it; `aimPoint` gives a point based on what
// is really drawn.
void HeadlessDriver::tap(const Node& node) { tap(worldBounds(node).center()); }

void HeadlessDriver::keyReleased(int key) { runtime_.events().postKeyReleased(key); }

std::vector<Node*> HeadlessDriver::findAll(const NodeSelector& selector) const {
    std::vector<Node*> all, matching;
    if (Scene* scene = runtime_.director().runningScene()) collect(scene, all);
    for (Node* node : all)
        if (selector.matches(*node)) matching.push_back(node);
    return matching;
}

Node* HeadlessDriver::find(const NodeSelector& selector) const {
    std::vector<Node*> matching = findAll(selector);
    // A negative index or one past the last match finds nothing.
    if (selector.index < 0 || static_cast<std::size_t>(selector.index) >= matching.size()) return nullptr;
    return matching[static_cast<std::size_t>(selector.index)];
}

Node* HeadlessDriver::find(const std::string& text) const {
    std::string error;
    auto selector = NodeSelector::parse(text, &error);
    if (!selector) {
        log("Bad selector \"%s\": %s", text.c_str(), error.c_str());
        return nullptr;
    }
    return find(*selector);
}

std::optional<Vec2> HeadlessDriver::aimPoint(Node& node) const {
    if (!node.isShown()) return std::nullopt;
    DrawnArea drawn(clippingAbove(node));
    const Node* parent = node.parent();
    // Draws the node and its subtree onto the measuring canvas. Starting from the parent's world
    // transform and displayed opacity puts the pieces in world coordinates and lets faded
    // ancestors count, as they would in a draw from the root. A node without a parent starts from
    // the identity and full opacity.
    node.visit(drawn, parent ? parent->nodeToWorldTransform() : Transform::identity(),
               parent ? parent->displayedOpacity() : 255);
    // Absent when every piece was transparent, clipped away or without area.
    if (!drawn.area()) return std::nullopt;
    const Vec2 centre = drawn.area()->center();
    const Size frame = runtime_.director().frameSize();
    if (!Rect{0, 0, frame.width, frame.height}.contains(centre)) return std::nullopt;
    return centre;
}

std::optional<Vec2> HeadlessDriver::findAimPoint(const std::string& text) const {
    std::string error;
    auto selector = NodeSelector::parse(text, &error);
    if (!selector) {
        log("Bad selector \"%s\": %s", text.c_str(), error.c_str());
        return std::nullopt;
    }
    int remaining = selector->index;
    for (Node* node : findAll(*selector)) {
        std::optional<Vec2> point = aimPoint(*node);
        // Only matches with an aim point use up the count. With `index=1` and three matches of
        // which the first is off screen, the second lowers the count from 1 to 0 and the third is
        // returned. A negative index never reaches 0, so the result is absent.
        if (point && remaining-- == 0) return point;
    }
    return std::nullopt;
}

Rect HeadlessDriver::worldBounds(const Node& node) {
    Size size = node.contentSize();
    // The box runs from the node's own origin over its content size, so children that reach
    // outside it are not covered.
    return node.nodeToWorldTransform().apply(Rect{0, 0, size.width, size.height});
}

nlohmann::json HeadlessDriver::dump(const Node& node) {
    nlohmann::json out;
    Vec2 world = node.worldAnchorPosition();
    Color3 c = node.color();
    out["class"] = node.className();
    out["name"] = node.name();
    out["tag"] = node.tag();
    out["z"] = node.localZOrder();
    out["position"] = {node.position().x, node.position().y};
    out["world"] = {world.x, world.y};
    out["anchor"] = {node.anchorPoint().x, node.anchorPoint().y};
    out["size"] = {node.contentSize().width, node.contentSize().height};
    out["scale"] = {node.scaleX(), node.scaleY()};
    out["rotation"] = node.rotation();
    out["visible"] = node.isVisible();
    out["shown"] = node.isShown();
    out["opacity"] = node.opacity();
    out["color"] = {c.r, c.g, c.b};
    // The node adds its own fields after the common ones. The image path is rewritten only
    // afterwards, since this call is what may supply it.
    node.describe(out);
    if (out.contains("image")) out["image"] = relativeImage(out["image"].get<std::string>());
    out["actions"] = node.actionCount();
    nlohmann::json children = nlohmann::json::array();
    // Recurses through the whole subtree, hidden nodes included; the `shown` field tells them
    // apart.
    for (const Node* child : node.children()) children.push_back(dump(*child));
    out["children"] = std::move(children);
    return out;
}

nlohmann::json HeadlessDriver::dump() const {
    Scene* scene = runtime_.director().runningScene();
    // With no scene running the dump is an empty object, so a written file still holds valid JSON.
    return scene ? dump(*scene) : nlohmann::json::object();
}

bool HeadlessDriver::screenshot(const std::string& path) const {
    Director& director = runtime_.director();
    Image image = renderScene(director, director.frameSize());
    // An empty picture counts as a failure and no file is attempted.
    return !image.empty() && savePng(image, path);
}

bool HeadlessDriver::writeDump(const std::string& path) const {
    std::ofstream out(path);
    if (!out) {
        log("Cannot write dump %s", path.c_str());
        return false;
    }
    // The argument 1 makes the JSON library indent each level by one space.
    out << dump().dump(1) << '\n';
    return static_cast<bool>(out);
}

}  // namespace engine
