// Label.cpp: laying out on every change, shrinking to fit, and rasterising on demand.
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

// Turns text into a picture in three stages, each setter restarting at the earliest stage its
// change affects. Text, font, size, box, bold and overflow go through relayout, which measures the
// lines and calls realign; alignment starts at realign, which sets the content size and places the
// lines; colour and outline just mark the raster stale. draw rebuilds the raster when it is stale
// and otherwise reuses it, so several changes between two frames cost one rasterisation.
Label* Label::create() { return createObject<Label>(); }

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
    return createObject<Label>(text, fontFile, fontSize, Size{}, HorizontalAlign::Left, VerticalAlign::Top);
}

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                     HorizontalAlign horizontal, VerticalAlign vertical) {
    return createObject<Label>(text, fontFile, fontSize, dimensions, horizontal, vertical);
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

// Assigns the fields directly and lays out once at the end, where going through the setters could
// lay the text out several times.
bool Label::init(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                 HorizontalAlign horizontal, VerticalAlign vertical) {
    init();
    text_ = text;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    horizontal_ = horizontal;
    vertical_ = vertical;
    fontFile_ = fontFile;
    font_ = fontFile.empty() ? nullptr : FontCache::shared().get(fontFile);
    relayout();
    return true;
}

void Label::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == fontFile_) return;
    fontFile_ = fontFile;
    font_ = fontFile.empty() ? nullptr : FontCache::shared().get(fontFile);
    relayout();
}

void Label::setFontSize(float fontSize) {
    if (fontSize == fontSize_) return;
    fontSize_ = fontSize;
    relayout();
}

void Label::setDimensions(Size dimensions) {
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    relayout();
}

void Label::setHorizontalAlignment(HorizontalAlign horizontal) { setAlignment(horizontal, vertical_); }

void Label::setVerticalAlignment(VerticalAlign vertical) { setAlignment(horizontal_, vertical); }

// Alignment does not enter into the line breaking or the fit, so the existing layout is kept and
// its lines are placed again.
void Label::setAlignment(HorizontalAlign horizontal, VerticalAlign vertical) {
    if (horizontal == horizontal_ && vertical == vertical_) return;
    horizontal_ = horizontal;
    vertical_ = vertical;
    realign();
}

void Label::setColor(Color3 color) {
    if (color == this->color()) return;
    Node::setColor(color);
    // The colour is part of the raster's pixels, so a new one needs a new raster but no new
    // layout.
    rasterStale_ = true;
}

void Label::setOutline(Color4 color, float width) {
    // Clamped before the comparison, so that a width of -1 on a label whose outline is already 0
    // wide, in the same colour, changes nothing.
    width = std::max(0.0f, width);
    if (color == style_.outlineColor && width == style_.outlineWidth) return;
    style_.outlineColor = color;
    style_.outlineWidth = width;
    rasterStale_ = true;
}

void Label::setBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    relayout();
}

void Label::setOverflow(LabelOverflow overflow) {
    if (overflow == overflow_) return;
    overflow_ = overflow;
    relayout();
}

void Label::relayout() {
    // Without a font the layout is empty, but realign still runs so that the content size and the
    // raster do not keep showing earlier text.
    if (!font_) {
        layout_ = TextLayout{};
        realign();
        return;
    }
    const float wrapWidth = dimensions_.width > 0 ? dimensions_.width : 0.0f;
    auto fits = [&](const TextLayout& layout) {
        constexpr float slack = 0.01f;
        // A dimension of zero or less sets no limit on that axis. The small slack keeps rounding
        // in the measured size from shrinking text that fills its box exactly.
        return (dimensions_.width <= 0 || layout.size.width <= dimensions_.width + slack) &&
               (dimensions_.height <= 0 || layout.size.height <= dimensions_.height + slack);
    };
    layout_ = font_->layout(text_, fontSize_, wrapWidth, bold_);
    if (overflow_ == LabelOverflow::Shrink && !fits(layout_)) {
        // The largest whole size below the asked one that fits; every size kept was measured
        // to fit, so the text stays inside even where wrapping makes fit uneven in the size.
        int fitting = 0;                                        // sentinel: fits
        // Rounded up so that no whole size below the asked one is missed: 20.5 gives 21, and 20
        // can still be tried. At a whole size such as 20, that size itself has just failed.
        int tooLarge = static_cast<int>(std::ceil(fontSize_));  // does not fit
        TextLayout best;
        // Halves the gap between the two bounds until they are neighbours. Asked for 40 where 23
        // is the largest that fits, it tries 20, 30, 25, 22, 23 and 24, and keeps the layout
        // measured at 23.
        while (tooLarge - fitting > 1) {
            int middle = fitting + (tooLarge - fitting) / 2;
            TextLayout candidate = font_->layout(text_, static_cast<float>(middle), wrapWidth, bold_);
            if (fits(candidate)) {
                fitting = middle;
                best = std::move(candidate);
            } else {
                tooLarge = middle;
            }
        }
        // Nothing fits even at one pixel: the smallest size is the best there is.
        layout_ = fitting > 0 ? std::move(best) : font_->layout(text_, std::min(1.0f, fontSize_), wrapWidth, bold_);
    }
    realign();
}

// Each axis is settled by itself: dimensions of 200 by 0 around text measuring 150 by 30 give a
// box of 200 by 30, in which the lines are then aligned.
void Label::realign() {
    Size box{dimensions_.width > 0 ? dimensions_.width : layout_.size.width,
             dimensions_.height > 0 ? dimensions_.height : layout_.size.height};
    setContentSize(box);
    alignLines(layout_, box, horizontal_, vertical_);
    rasterStale_ = true;
}

void Label::draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) {
    if (rasterStale_) {
        rasterStale_ = false;
        TextStyle style = style_;
        Color3 textColor = color();
        // Rasterised fully opaque, because the opacity is applied when the image is drawn; a
        // fading label therefore reuses its raster.
        style.color = Color4{textColor.r, textColor.g, textColor.b, 255};
        raster_ = font_ ? font_->rasterize(layout_, style, contentSize()) : TextRaster{};
    }
    const Image& image = raster_.image;
    if (image.empty()) return;
    const auto margin = static_cast<float>(raster_.margin);
    const auto width = static_cast<float>(image.width), height = static_cast<float>(image.height);
    // The raster's top row lies `margin` above the content rectangle's top.
    Rect destination{-margin, contentSize().height + margin - height, width, height};
    // Drawn with white because the text and outline colours are already in the pixels.
    canvas.drawImage(image, Rect{0, 0, width, height}, destination, world, colors::white, opacity, false,
                     DrawProgram::Normal);
}

void Label::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["text"] = text_;
}

}  // namespace engine
