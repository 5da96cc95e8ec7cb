// fuzz_png: pictures as a damaged or lying file may hold them: decoding within the size bounds,
// the header reader agreeing with the decoder, and what decodes encoding back pixel for pixel.
#include <vector>

#include "engine/services/Image.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    std::vector<std::uint8_t> bytes(data, data + size);
    std::optional<engine::Size> header = engine::readPngSize(bytes);
    std::optional<engine::Image> image = engine::decodePng(bytes);
    if (!image) return 0;
    require(image->width > 0 && image->height > 0 && image->width <= 16384 && image->height <= 16384,
            "a picture outside the size bounds was decoded");
    require(image->pixels.size() == static_cast<std::size_t>(image->width) * image->height * 4,
            "the pixels do not fill the picture");
    require(header && header->width == image->width && header->height == image->height,
            "the header reader disagrees with the decoder");
    std::optional<engine::Image> again = engine::decodePng(engine::encodePng(*image));
    require(again && again->width == image->width && again->height == image->height && again->pixels == image->pixels,
            "a decoded picture does not survive encoding");
    return 0;
}
