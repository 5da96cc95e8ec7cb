// PropertyList.cpp: conversion between libplist nodes and values.
#include "engine/services/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

// Property lists from outside may nest without bound; deeper than this is refused.
constexpr int maxDepth = 64;
// A binary list may name one object from many places, and the parser copies it for each: a
// list of a few hundred bytes could unfold into billions of values. Values beyond a small
// multiple of the bytes (what sharing equal texts gives), or beyond 2^20, are refused.
constexpr std::uint64_t maxValues = std::uint64_t{1} << 20;

std::uint64_t bigEndian(const std::uint8_t* at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | at[i];
    return value;
}

// Whether a binary list unfolds into a bounded number of values nested at most `maxDepth`
// deep, names no object inside itself, and keys its dictionaries with texts free of NUL bytes
// (libplist aborts the program on reading such a key). Measured on the object table alone,
// each object once, before the parser (which would recurse and copy without bound) sees it.
bool binaryShapeIsBounded(const Bytes& bytes) {
    constexpr std::size_t trailerSize = 32;
    if (bytes.size() < 8 + trailerSize) return false;
    const std::uint8_t* trailer = bytes.data() + bytes.size() - trailerSize;
    std::size_t offsetWidth = trailer[6], refWidth = trailer[7];
    std::uint64_t count = bigEndian(trailer + 8, 8), root = bigEndian(trailer + 16, 8);
    std::uint64_t tableAt = bigEndian(trailer + 24, 8);
    std::uint64_t end = bytes.size() - trailerSize;
    if (offsetWidth < 1 || offsetWidth > 8 || refWidth < 1 || refWidth > 8 || count == 0 || root >= count ||
        tableAt > end || count > (end - tableAt) / offsetWidth)
        return false;
    const std::uint64_t valueLimit = std::min<std::uint64_t>(maxValues, 16 * std::uint64_t{bytes.size()} + 4096);

    // One object: its kind (the marker's high half), its size and where its contents start.
    struct Object {
        unsigned kind = 0;
        std::uint64_t size = 0, at = 0;
    };
    auto object = [&](std::uint64_t index, Object& o) {
        std::uint64_t at = bigEndian(bytes.data() + tableAt + index * offsetWidth, offsetWidth);
        if (at < 8 || at >= end) return false;
        o.kind = bytes[at] >> 4;
        o.size = bytes[at] & 0x0F;
        o.at = at + 1;
        bool sized = (o.kind >= 0x4 && o.kind <= 0x7) || (o.kind >= 0xA && o.kind <= 0xD);
        if (o.size == 0x0F && sized) {
            if (o.at >= end || (bytes[o.at] & 0xF0) != 0x10 || (bytes[o.at] & 0x0F) > 3) return false;
            std::size_t width = std::size_t{1} << (bytes[o.at] & 0x0F);
            if (end - o.at - 1 < width) return false;
            o.size = bigEndian(bytes.data() + o.at + 1, width);
            o.at += 1 + width;
        }
        return true;
    };
    auto isContainer = [](const Object& o) { return o.kind >= 0xA && o.kind <= 0xD; };
    // A key: ASCII (0x5) or UTF-16 (0x6) text, all of it inside the file, without a NUL.
    auto isKey = [&](std::uint64_t index) {
        Object o;
        if (!object(index, o) || (o.kind != 0x5 && o.kind != 0x6)) return false;
        std::uint64_t unit = o.kind == 0x5 ? 1 : 2;
        if (o.size > (end - o.at) / unit) return false;
        for (std::uint64_t i = 0; i < o.size; ++i) {
            bool nul = bytes[o.at + i * unit] == 0 && (unit == 1 || bytes[o.at + i * unit + 1] == 0);
            if (nul) return false;
        }
        return true;
    };

    enum : std::uint8_t { Unseen, Open, Done };
    std::vector<std::uint8_t> state(count, Unseen);
    std::vector<std::uint64_t> values(count, 1);
    std::vector<std::uint32_t> depth(count, 1);
    struct Frame {
        std::uint64_t index, first, total, keys, next;
    };
    std::vector<Frame> stack;
    // Every reference is looked at once per object; a table that makes that large is refused.
    std::uint64_t budget = 16 * static_cast<std::uint64_t>(bytes.size()) + 1024;
    auto enter = [&](std::uint64_t index) {
        Object o;
        if (!object(index, o)) return false;
        Frame frame{index, o.at, 0, 0, 0};
        if (isContainer(o)) {
            frame.keys = o.kind == 0xD ? o.size : 0;
            frame.total = o.kind == 0xD ? 2 * o.size : o.size;
            if (o.size > end || frame.total > (end - o.at) / refWidth || frame.total > budget) return false;
        }
        budget -= frame.total;
        state[index] = Open;
        stack.push_back(frame);
        return stack.size() <= static_cast<std::size_t>(maxDepth) + 1;
    };
    auto add = [&](std::uint64_t parent, std::uint64_t child) {
        values[parent] = std::min(values[parent] + values[child], valueLimit + 1);
        depth[parent] = std::max(depth[parent], depth[child] + 1);
        return values[parent] <= valueLimit && depth[parent] <= static_cast<std::uint32_t>(maxDepth) + 1;
    };
    if (!enter(root)) return false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.total) {
            state[top.index] = Done;
            std::uint64_t index = top.index;
            stack.pop_back();
            if (!stack.empty() && !add(stack.back().index, index)) return false;
            continue;
        }
        std::uint64_t child = bigEndian(bytes.data() + top.first + top.next * refWidth, refWidth);
        bool key = top.next < top.keys;
        ++top.next;
        if (child >= count || state[child] == Open || (key && !isKey(child))) return false;
        if (state[child] == Done) {
            if (!add(top.index, child)) return false;
            continue;
        }
        if (!enter(child)) return false;
    }
    return true;
}

// Whether an XML list nests at most `maxDepth` containers deep: the parser builds any depth,
// but freeing a deep tree recurses once per level. Openings count wherever they appear, closings
// only outside comments, character data and instructions, so the count never falls short.
bool xmlDepthIsBounded(const Bytes& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto startsWith = [&](std::size_t at, std::string_view word) { return text.substr(at, word.size()) == word; };
    auto lowerStartsWith = [&](std::size_t at, std::string_view word) {
        if (text.size() - at < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
        return true;
    };
    auto endsName = [&](std::size_t at) {
        return at >= text.size() || text[at] == '>' || text[at] == '/' ||
               std::isspace(static_cast<unsigned char>(text[at]));
    };
    int depth = 0;
    // Where comments and the like end; openings inside them still count.
    std::size_t quietUntil = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        for (auto [open, close] :
             {std::pair<std::string_view, std::string_view>{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}}) {
            if (at >= quietUntil && startsWith(at, open)) {
                std::size_t stop = text.find(close, at + open.size());
                quietUntil = stop == std::string_view::npos ? text.size() : stop + close.size();
            }
        }
        if (at >= quietUntil && (startsWith(at, "</array") || startsWith(at, "</dict"))) {
            std::size_t nameEnd = at + (startsWith(at, "</array") ? 7 : 6);
            if (endsName(nameEnd) && depth > 0) --depth;
            continue;
        }
        std::size_t nameEnd = lowerStartsWith(at + 1, "array") ? at + 6 : lowerStartsWith(at + 1, "dict") ? at + 5 : 0;
        if (nameEnd == 0 || !endsName(nameEnd)) continue;
        std::size_t close = text.find('>', nameEnd);
        bool empty = close != std::string_view::npos && close > 0 && text[close - 1] == '/';
        if (!empty && ++depth > maxDepth + 1) return false;
    }
    return true;
}

bool shapeIsBounded(const Bytes& bytes) {
    static constexpr std::string_view binaryMagic = "bplist00";
    bool binary =
        bytes.size() >= binaryMagic.size() && std::equal(binaryMagic.begin(), binaryMagic.end(), bytes.begin());
    return binary ? binaryShapeIsBounded(bytes) : xmlDepthIsBounded(bytes);
}

std::optional<Value> toValue(plist_t node, int depth) {
    if (!node || depth > maxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            // Read in place: libplist's copying getter aborts the process on a text that holds
            // a NUL byte, which a binary list can. Such a text ends at its first NUL here.
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (!text) return Value(std::string());
            return Value(std::string(text, ::strnlen(text, static_cast<std::size_t>(length))));
        }
        case PLIST_KEY: {
            char* text = nullptr;
            plist_get_key_val(node, &text);
            std::string s = text ? text : "";
            std::free(text);
            return Value(std::move(s));
        }
        case PLIST_DATA: {
            char* data = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &data, &length);
            Bytes bytes(data, data + length);
            std::free(data);
            return Value(std::move(bytes));
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(static_cast<double>(sec) + usec / 1e6);
        }
        case PLIST_UID: {
            std::uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_ARRAY: {
            ValueVector items;
            std::uint32_t n = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < n; ++i) {
                auto item = toValue(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                items.push_back(std::move(*item));
            }
            return Value(std::move(items));
        }
        case PLIST_DICT: {
            ValueMap map;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            while (it) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!key) break;
                auto value = toValue(item, depth + 1);
                std::string k = key;
                std::free(key);
                if (!value) {
                    std::free(it);
                    return std::nullopt;
                }
                map.emplace(std::move(k), std::move(*value));
            }
            std::free(it);
            return Value(std::move(map));
        }
        default:
            return Value();
    }
}

plist_t toNode(const Value& value) {
    switch (value.type()) {
        case Value::Type::Bool:
            return plist_new_bool(value.asBool() ? 1 : 0);
        case Value::Type::Integer:
            return plist_new_uint(static_cast<std::uint64_t>(value.asInt()));
        case Value::Type::Real:
            return plist_new_real(value.asDouble());
        case Value::Type::Text:
            return plist_new_string(value.asString().c_str());
        case Value::Type::Data: {
            const Bytes& d = value.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Array: {
            plist_t array = plist_new_array();
            for (const Value& item : value.asArray()) plist_array_append_item(array, toNode(item));
            return array;
        }
        case Value::Type::Map: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, item] : value.asMap()) plist_dict_set_item(dict, key.c_str(), toNode(item));
            return dict;
        }
        default:
            return plist_new_string("");
    }
}

}  // namespace

std::optional<Value> parsePropertyList(const Bytes& bytes, const std::string& what) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) {
        log("Property list is empty or too large: %s", what.c_str());
        return std::nullopt;
    }
    if (!shapeIsBounded(bytes)) {
        log("Property list is malformed: %s", what.c_str());
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) {
        log("Property list cannot be read: %s", what.c_str());
        return std::nullopt;
    }
    auto value = toValue(root, 0);
    plist_free(root);
    if (!value) log("Property list is malformed: %s", what.c_str());
    return value;
}

std::optional<Value> readPropertyList(const std::string& path) {
    std::optional<Bytes> bytes = readFileOrAsset(path);
    if (!bytes) {
        log("Property list not found: %s", path.c_str());
        return std::nullopt;
    }
    return parsePropertyList(*bytes, path);
}

Bytes serializePropertyList(const Value& value, PropertyListFormat format) {
    plist_t root = toNode(value);
    char* out = nullptr;
    std::uint32_t length = 0;
    if (format == PropertyListFormat::Xml)
        plist_to_xml(root, &out, &length);
    else
        plist_to_bin(root, &out, &length);
    Bytes bytes(out, out + length);
    std::free(out);
    plist_free(root);
    return bytes;
}

}  // namespace engine
