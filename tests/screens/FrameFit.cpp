// FrameFit.cpp: finding the pieces of a screen and the faults among them.
#include "screens/FrameFit.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"
#include "game/ui/ScrollableButton.h"

namespace screens {

namespace {

// Rounding of scaled sizes: a piece flush with an edge may reach this far past it.
constexpr float slack = 1;

// Bars carry other pieces: the puzzle's and the home screen's top bar, the day and coin bars,
// the quit panel's header and bottom band.
const char* const barPictures[] = {"topBar.png", "day-bar.png", "btn-CoinBar.png", "quit-top-bar.png", "black-bar.png"};
// Panel pictures: the day-completed sign, a level-selection page, the alert window, the speech
// box and an answer box.
const char* const panelPictures[] = {"btn-complete.png", "market-bg.png", "bg-sub-window-back.png", "labelBox.png",
                                     "BOX.png"};

std::string fileName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <std::size_t N>
bool among(const std::string& name, const char* const (&names)[N]) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool hasArea(const engine::Rect& r) { return r.size.width > slack && r.size.height > slack; }

bool overlap(const engine::Rect& a, const engine::Rect& b) { return hasArea(a.intersection(b)); }

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() - slack && inner.minY() >= outer.minY() - slack &&
           inner.maxX() <= outer.maxX() + slack && inner.maxY() <= outer.maxY() + slack;
}

bool isAncestor(const engine::Node* up, const engine::Node* node) {
    for (const engine::Node* n = node ? node->parent() : nullptr; n; n = n->parent())
        if (n == up) return true;
    return false;
}

// The rectangle around both.
engine::Rect unite(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

engine::Rect worldRect(const engine::Node& node) {
    const engine::Size size = node.contentSize();
    return node.nodeToWorldTransform().apply(engine::Rect{0, 0, size.width, size.height});
}

// The lines a label has laid out, in world pixels; absent when it shows no text.
std::optional<engine::Rect> textRect(const engine::Label& label) {
    const engine::TextLayout& layout = label.layout();
    std::optional<engine::Rect> local;
    const float height = label.contentSize().height;
    for (const engine::TextLine& line : layout.lines) {
        if (line.text.find_first_not_of(' ') == std::string::npos) continue;
        const engine::Rect box{line.x, height - line.top - layout.lineHeight, line.width, layout.lineHeight};
        local = local ? unite(*local, box) : box;
    }
    if (!local) return std::nullopt;
    return label.nodeToWorldTransform().apply(*local);
}

// What of `rect` shows through the scroll views and clipping nodes above `node`; `scrolls` tells
// whether a scroll view is among them.
engine::Rect shownPart(const engine::Node& node, engine::Rect rect, bool& scrolls) {
    scrolls = false;
    for (const engine::Node* up = node.parent(); up; up = up->parent()) {
        if (const auto* view = dynamic_cast<const engine::ScrollView*>(up)) {
            rect = rect.intersection(view->viewRectInWorld());
            scrolls = true;
        }
        if (const auto* window = dynamic_cast<const engine::ClippingRectNode*>(up); window && window->isClipping())
            rect = rect.intersection(window->nodeToWorldTransform().apply(window->clipRect()));
    }
    return rect;
}

// The piece a node is, if it is one.
std::optional<Piece> pieceFor(const engine::Node& node) {
    using Kind = Piece::Kind;
    const engine::Node* parent = node.parent();
    std::optional<Kind> kind;
    std::optional<engine::Rect> rect;
    const std::string picture = fileName(node.imagePath());
    if (const auto* label = dynamic_cast<const engine::Label*>(&node)) {
        kind = Kind::Label;
        rect = textRect(*label);
    } else if (among(picture, barPictures) && !dynamic_cast<const engine::MenuItem*>(parent)) {
        kind = Kind::Bar;
    } else if (const auto* scrollable = dynamic_cast<const ScrollableButton*>(&node)) {
        // Its picture, centred on the button's position, is what takes the touch.
        kind = Kind::Button;
        if (const engine::Sprite* image = scrollable->getImage()) rect = worldRect(*image);
    } else if (dynamic_cast<const engine::MenuItem*>(&node) ||
               (dynamic_cast<const Letter*>(&node) && !dynamic_cast<const LetterBox*>(parent))) {
        // A menu button or a tile (the plain letters shown inside answer boxes are not tapped).
        kind = Kind::Button;
    } else if (among(picture, panelPictures) && !dynamic_cast<const engine::MenuItem*>(parent)) {
        kind = Kind::Panel;
    }
    if (!kind) return std::nullopt;
    if (!rect) {
        if (*kind == Kind::Label) return std::nullopt;
        rect = worldRect(node);
    }
    bool scrolls = false;
    const engine::Rect shown = shownPart(node, *rect, scrolls);
    if (!hasArea(shown)) return std::nullopt;
    return Piece{*kind, &node, shown, 0, scrolls};
}

void collect(const engine::Node& node, std::vector<Piece>& out) {
    if (!node.isVisible() || node.displayedOpacity() == 0) return;
    const auto& children = node.children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) collect(*children[i], out);
    if (std::optional<Piece> piece = pieceFor(node)) {
        piece->order = out.size();
        out.push_back(*piece);
    }
    for (; i < children.size(); ++i) collect(*children[i], out);
}

std::string span(float from, float to) {
    char text[48];
    std::snprintf(text, sizeof text, "%.0f..%.0f", from, to);
    return text;
}

}  // namespace

std::string Piece::describe() const {
    std::string what;
    switch (kind) {
        case Kind::Button:
            what = "button ";
            break;
        case Kind::Label:
            what = "label ";
            break;
        case Kind::Bar:
            what = "bar ";
            break;
        case Kind::Panel:
            what = "panel ";
            break;
    }
    const auto* scrollable = dynamic_cast<const ScrollableButton*>(node);
    if (const auto* tile = dynamic_cast<const Letter*>(node))
        what += std::string("tile ") + tile->letter;
    else if (scrollable && scrollable->getImage())
        what += fileName(scrollable->getImage()->imagePath());
    else if (kind == Kind::Label)
        what += "\"" + node->text() + "\"";
    else
        what += fileName(node->imagePath());
    return what + " at x " + span(rect.minX(), rect.maxX()) + ", y " + span(rect.minY(), rect.maxY());
}

std::vector<Piece> piecesOf(const engine::Node& root) {
    std::vector<Piece> pieces;
    collect(root, pieces);
    return pieces;
}

std::vector<std::string> faultsOf(const std::vector<Piece>& allPieces, engine::Size frame, float labelMargin) {
    std::vector<std::string> faults;
    const engine::Rect whole{0, 0, frame.width, frame.height};
    // What lies wholly outside the frame is not on screen (a won level's row flown off the top).
    std::vector<Piece> pieces;
    for (const Piece& piece : allPieces)
        if (overlap(piece.rect, whole)) pieces.push_back(piece);
    const engine::Rect inset{labelMargin, labelMargin, frame.width - 2 * labelMargin, frame.height - 2 * labelMargin};
    for (const Piece& piece : pieces) {
        if (!inside(piece.rect, whole))
            faults.push_back(piece.describe() + " reaches past the frame");
        else if (piece.kind == Piece::Kind::Label && !piece.scrolls && !inside(piece.rect, inset))
            faults.push_back(piece.describe() + " runs to the frame's edge");
    }

    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[j];
            if (a.kind == Piece::Kind::Button && b.kind == Piece::Kind::Button && overlap(a.rect, b.rect) &&
                !isAncestor(a.node, b.node) && !isAncestor(b.node, a.node))
                faults.push_back(a.describe() + " and " + b.describe() + " overlap");
        }
    }

    for (const Piece& bar : pieces) {
        if (bar.kind != Piece::Kind::Bar) continue;
        for (const Piece& piece : pieces) {
            if (&piece == &bar || isAncestor(piece.node, bar.node)) continue;
            const bool carried = isAncestor(bar.node, piece.node);
            if (!carried && !overlap(piece.rect, bar.rect)) continue;
            if (carried || piece.order > bar.order) {
                if (!inside(piece.rect, bar.rect))
                    faults.push_back(piece.describe() + " lies partly over " + bar.describe());
            } else if (piece.kind != Piece::Kind::Bar) {
                // A bar under a bar is the one that carries it: the pair is judged the other way.
                faults.push_back(piece.describe() + " lies under " + bar.describe());
            }
        }
    }
    return faults;
}

engine::Rect drawnBounds(const engine::Node& node) {
    engine::Rect bounds = worldRect(node);
    for (const Piece& piece : piecesOf(node)) bounds = unite(bounds, piece.rect);
    return bounds;
}

std::vector<std::string> handFaults(const engine::Node& hand, const engine::Node& target, engine::Size frame) {
    std::vector<std::string> faults;
    const engine::Rect drawn = worldRect(hand);
    const engine::Rect aimed = drawnBounds(target);
    auto where = [](const engine::Rect& r) {
        return "x " + span(r.minX(), r.maxX()) + ", y " + span(r.minY(), r.maxY());
    };
    if (!inside(drawn, engine::Rect{0, 0, frame.width, frame.height}))
        faults.push_back("the hand at " + where(drawn) + " reaches past the frame");
    if (overlap(drawn, aimed))
        faults.push_back("the hand at " + where(drawn) + " covers what it points at, at " + where(aimed));
    return faults;
}

}  // namespace screens
