// Label: text in a font file at a size, optionally inside a box with alignment, outline,
// bold and shrink-to-fit. The node colour is the text colour. Setting the text lays it out
// at once; the pixels are made only when the label is drawn after a change.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Canvas.h"
#include "engine/render/Font.h"
#include "engine/scene/Node.h"

namespace engine {

enum class LabelOverflow {
    None,    // the text keeps its size and may spill out of the box
    Shrink,  // the font size goes down until the text fits the box
};

class Label : public Node {
public:
    // An empty label with no font.
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize);
    // Dimensions 0 x 0 fit the text; a positive width wraps the text at it.
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                         HorizontalAlign horizontal = HorizontalAlign::Left,
                         VerticalAlign vertical = VerticalAlign::Top);
    bool init() override;
    bool init(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
              HorizontalAlign horizontal, VerticalAlign vertical);

    std::string text() const override { return text_; }
    void setText(const std::string& text);
    const std::string& fontFile() const { return fontFile_; }
    // A missing or unreadable font logs once and leaves the label empty.
    void setFontFile(const std::string& fontFile);
    bool hasFont() const { return font_ != nullptr; }
    // The size asked for; the one drawn may be smaller (see `effectiveFontSize`).
    float fontSize() const { return fontSize_; }
    void setFontSize(float fontSize);

    Size dimensions() const { return dimensions_; }
    void setDimensions(Size dimensions);
    HorizontalAlign horizontalAlignment() const { return horizontal_; }
    VerticalAlign verticalAlignment() const { return vertical_; }
    void setHorizontalAlignment(HorizontalAlign horizontal);
    void setVerticalAlignment(VerticalAlign vertical);
    void setAlignment(HorizontalAlign horizontal, VerticalAlign vertical);

    void setColor(Color3 color) override;
    Color4 outlineColor() const { return style_.outlineColor; }
    float outlineWidth() const { return style_.outlineWidth; }
    // Width in pixels; 0 removes the outline.
    void setOutline(Color4 color, float width);
    bool isBold() const { return bold_; }
    void setBold(bool bold);
    LabelOverflow overflow() const { return overflow_; }
    void setOverflow(LabelOverflow overflow);

    // The font size the text is laid out at, after shrinking.
    float effectiveFontSize() const { return layout_.empty() ? fontSize_ : layout_.fontSize; }
    // The laid-out lines, placed in the content rectangle (y measured down from its top).
    const TextLayout& layout() const { return layout_; }
    const std::vector<TextLine>& lines() const { return layout_.lines; }
    // The pixels of the last drawing (empty before the first); the raster covers the content
    // rectangle plus `rasterMargin` pixels on every side.
    const Image& raster() const { return raster_.image; }
    int rasterMargin() const { return raster_.margin; }

    void draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) override;
    void describe(nlohmann::json& out) const override;

private:
    void relayout();
    // Alignment or appearance changed, the lines did not.
    void realign();

    std::string text_;
    std::string fontFile_;
    std::shared_ptr<Font> font_;
    float fontSize_ = 12;
    Size dimensions_;
    HorizontalAlign horizontal_ = HorizontalAlign::Left;
    VerticalAlign vertical_ = VerticalAlign::Top;
    TextStyle style_;
    bool bold_ = false;
    LabelOverflow overflow_ = LabelOverflow::None;
    TextLayout layout_;
    TextRaster raster_;
    bool rasterStale_ = true;
};

}  // namespace engine
