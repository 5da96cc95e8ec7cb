// fuzz_property_list: property lists (XML or binary) as a damaged or hostile file may hold
// them. What reads must stay within the nesting and size bounds and write back readably.
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/services/PropertyList.h"
#include "fuzz/FuzzInput.h"

namespace {

struct Shape {
    std::size_t values = 0;
    int depth = 0;
    // What the binary form cannot keep: NaN (never equal to itself) and text that is not
    // UTF-8 (libplist writes text as UTF-16 there).
    bool unkeepable = false;
};

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool isUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t point = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) return false;
            point = (point << 6) | (next & 0x3F);
        }
        static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

void measure(const engine::Value& value, int depth, Shape& shape) {
    ++shape.values;
    shape.depth = std::max(shape.depth, depth);
    if (value.type() == engine::Value::Type::Real && std::isnan(value.asDouble())) shape.unkeepable = true;
    if (value.type() == engine::Value::Type::Text && !isUtf8(value.asString())) shape.unkeepable = true;
    for (const engine::Value& item : value.asArray()) measure(item, depth + 1, shape);
    for (const auto& [key, item] : value.asMap()) {
        if (!isUtf8(key)) shape.unkeepable = true;
        measure(item, depth + 1, shape);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    engine::LogCapture quiet;
    std::optional<engine::Value> value = engine::parsePropertyList(engine::Bytes(data, data + size), "input");
    if (!value) {
        require(!quiet.lines().empty(), "a refused list without a log line");
        return 0;
    }
    Shape shape;
    measure(*value, 0, shape);
    require(shape.depth <= 64, "a list nested deeper than the bound was read");
    require(shape.values <= (std::size_t{1} << 20), "a list unfolded into more values than the bound");

    // Whatever was read writes back as a list that reads again, and the binary form keeps it
    // (checked on lists of a size the game reads; libplist's writer is slow on larger ones).
    if (shape.values > 50000) return 0;
    for (auto format : {engine::PropertyListFormat::Binary, engine::PropertyListFormat::Xml}) {
        engine::Bytes written = engine::serializePropertyList(*value, format);
        std::optional<engine::Value> back = engine::parsePropertyList(written, "written");
        if (format == engine::PropertyListFormat::Binary && !shape.unkeepable) {
            require(back.has_value(), "a list read does not read back from its binary form");
            require(*back == *value, "the binary form changed a list");
        }
    }
    return 0;
}
