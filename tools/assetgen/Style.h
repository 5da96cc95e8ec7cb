// Style: the one look of the whole pack. Every figure (clip art, our own drawings, the
// characters, the interface's icons) gets the same ink outline and the same soft shadow, and
// every colour comes from the palette (art/palette.txt), so that many artists read as one game.
#pragma once

namespace assetgen::style {

// The palette colour of outlines, text strokes and shadows.
inline constexpr const char* ink = "ink";
// Width of the outline drawn around a figure, in pixels of the finished picture.
inline constexpr double outlineWidth = 3.0;
// The soft shadow under a figure: a blurred copy of its shape in ink, a little lower.
inline constexpr double shadowBlur = 6.0;
inline constexpr double shadowOffsetX = 2.0;
inline constexpr double shadowOffsetY = 5.0;
inline constexpr double shadowOpacity = 0.38;
// How much a "tint" recolours clip art towards a palette colour unless the layer says.
inline constexpr double tintAmount = 0.85;

// The colour emoji font, under one of the system font folders.
inline constexpr const char* emojiFont = "truetype/noto/NotoColorEmoji.ttf";

}  // namespace assetgen::style
