// SceneSheet.cpp: laying out a scene's moments.
#include "apps/tellosaur/SceneSheet.h"

#include <algorithm>
#include <cstring>

namespace runner {

// Builds a grid whose cells take the first moment's width and height, fills it with opaque dark
// grey, then copies each moment line by line into its cell. An absent or empty first moment gives
// an empty image.
engine::Image SceneSheet::compose() const {
    engine::Image sheet;
    if (moments_.empty() || moments_.front().empty()) return sheet;
    const int cellW = moments_.front().width, cellH = moments_.front().height;
    const int count = static_cast<int>(moments_.size());
    const int across = std::min(count, columns);
    // Rounds up, so 7 moments at 6 columns give (7 + 5) / 6 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    sheet.width = gap + across * (cellW + gap);
    sheet.height = gap + rows * (cellH + gap);
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 0);
    for (std::size_t i = 0; i < sheet.pixels.size(); i += 4) {
        sheet.pixels[i] = sheet.pixels[i + 1] = sheet.pixels[i + 2] = 40;
        sheet.pixels[i + 3] = 255;
    }
    for (int i = 0; i < count; ++i) {
        const engine::Image& moment = moments_[static_cast<std::size_t>(i)];
        const int left = gap + (i % columns) * (cellW + gap);
        const int top = gap + (i / columns) * (cellH + gap);
        // Without this clamp a larger moment would overwrite its neighbours or run past the end of
        // the buffer.
        const int w = std::min(moment.width, cellW), h = std::min(moment.height, cellH);
        for (int y = 0; y < h; ++y)
            std::memcpy(sheet.at(left, top + y), moment.at(0, y), static_cast<std::size_t>(w) * 4);
    }
    return sheet;
}

}  // namespace runner
