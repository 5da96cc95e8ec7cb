// HeadlessDriver: drives a headless runtime for tests and scripts — advances virtual time
// by whole frames, injects touches and key releases at world points, finds nodes, and
// writes the tree as JSON.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class Node;
class Runtime;

// Space-separated `key=value` terms that must all match: class=, name=, tag=, image=,
// text=, index=N (the N-th match in drawing order, from 0). Values may be quoted with
// double quotes to hold spaces.
struct NodeSelector {
    std::optional<std::string> className, name, image, text;
    std::optional<int> tag;
    int index = 0;
    // Only nodes that are shown (the node and every ancestor visible).
    bool shownOnly = false;

    // Null (with `error` set) when the text is not a selector.
    static std::optional<NodeSelector> parse(const std::string& text, std::string* error = nullptr);
    bool matches(const Node& node) const;
};

class HeadlessDriver {
public:
    explicit HeadlessDriver(Runtime& runtime);

    // Advances the virtual clock and runs one frame, `count` times.
    void frames(int count = 1);
    // Runs after every frame (a host that delivers its callbacks by the clock, for example).
    void setAfterFrame(std::function<void()> hook) { afterFrame_ = std::move(hook); }
    // Runs as many frames as fit in `seconds` (rounded to the nearest whole frame).
    void seconds(double seconds);

    // Touches at world points (origin bottom-left, y up, pixels); delivered next frame.
    void touchBegan(Vec2 point, int id = 0);
    void touchMoved(Vec2 point, int id = 0);
    void touchEnded(Vec2 point, int id = 0);
    void touchCancelled(Vec2 point, int id = 0);
    // Began and ended at the point, then one frame.
    void tap(Vec2 point);
    // Taps the world centre of the node's bounding box.
    void tap(const Node& node);
    void keyReleased(int key);

    // Every node of the running scene that matches, in drawing order (the index term is
    // ignored here), and the one the index picks.
    std::vector<Node*> findAll(const NodeSelector& selector) const;
    Node* find(const NodeSelector& selector) const;
    Node* find(const std::string& selector) const;

    // Where a person would tap the node: the centre of what it and its subtree draw, inside the
    // clipping of the nodes above it. Absent when it draws nothing there or when that centre
    // lies outside the frame (a node that has moved off screen).
    std::optional<Vec2> aimPoint(Node& node) const;
    // The aim point of the match the selector's index picks, counting only the matches that
    // have one. Absent when none does (a selector that does not parse is logged).
    std::optional<Vec2> findAimPoint(const std::string& selector) const;

    // The world rectangle a node covers.
    static Rect worldBounds(const Node& node);

    // Draws the current frame offscreen and saves it as a PNG; false (with a log line) when
    // it cannot be written.
    bool screenshot(const std::string& path) const;

    nlohmann::json dump() const;
    static nlohmann::json dump(const Node& node);
    bool writeDump(const std::string& path) const;

private:
    Runtime& runtime_;
    std::function<void()> afterFrame_;
};

}  // namespace engine
