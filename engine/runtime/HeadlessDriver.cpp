// HeadlessDriver.cpp: frames, injected input, node search and tree dumps.
#include "engine/runtime/HeadlessDriver.h"

#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

void collect(Node* node, std::vector<Node*>& out) {
    const auto& children = node->children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) collect(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i], out);
}

std::string relativeImage(const std::string& path) {
    if (path.empty() || path.front() != '/') return path;
    if (Runtime::exists() && Runtime::current().files()) return Runtime::current().files()->assetRelative(path);
    return path;
}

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
    selector.shownOnly = true;
    std::vector<std::string> terms = splitTerms(text, &problem);
    if (terms.empty() && problem.empty()) problem = "empty selector";
    for (const std::string& term : terms) {
        auto eq = term.find('=');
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
    for (int i = 0; i < count && !director.hasEnded(); ++i) {
        double dt = director.frameInterval();
        runtime_.clock().advance(dt);
        director.frame(dt);
        if (afterFrame_) afterFrame_();
    }
}

void HeadlessDriver::seconds(double seconds) {
    double interval = runtime_.director().frameInterval();
    frames(static_cast<int>(std::lround(seconds / interval)));
}

void HeadlessDriver::touchBegan(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Began, id, p); }
void HeadlessDriver::touchMoved(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Moved, id, p); }
void HeadlessDriver::touchEnded(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Ended, id, p); }
void HeadlessDriver::touchCancelled(Vec2 p, int id) { runtime_.events().postTouch(TouchPhase::Cancelled, id, p); }

void HeadlessDriver::tap(Vec2 point) {
    touchBegan(point);
    touchEnded(point);
    frames(1);
}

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

Rect HeadlessDriver::worldBounds(const Node& node) {
    Size size = node.contentSize();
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
    node.describe(out);
    if (out.contains("image")) out["image"] = relativeImage(out["image"].get<std::string>());
    out["actions"] = node.actionCount();
    nlohmann::json children = nlohmann::json::array();
    for (const Node* child : node.children()) children.push_back(dump(*child));
    out["children"] = std::move(children);
    return out;
}

nlohmann::json HeadlessDriver::dump() const {
    Scene* scene = runtime_.director().runningScene();
    return scene ? dump(*scene) : nlohmann::json::object();
}

bool HeadlessDriver::screenshot(const std::string& path) const {
    Director& director = runtime_.director();
    Image image = renderScene(director, director.frameSize());
    return !image.empty() && savePng(image, path);
}

bool HeadlessDriver::writeDump(const std::string& path) const {
    std::ofstream out(path);
    if (!out) {
        log("Cannot write dump %s", path.c_str());
        return false;
    }
    out << dump().dump(1) << '\n';
    return static_cast<bool>(out);
}

}  // namespace engine
