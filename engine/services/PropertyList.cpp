// PropertyList.cpp: conversion between libplist nodes and values.
#include "engine/services/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {

// Property lists from outside may nest without bound; deeper than this is refused.
constexpr int maxDepth = 64;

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
        case PLIST_STRING:
        case PLIST_KEY: {
            char* text = nullptr;
            if (plist_get_node_type(node) == PLIST_STRING)
                plist_get_string_val(node, &text);
            else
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
        default: return Value();
    }
}

plist_t toNode(const Value& value) {
    switch (value.type()) {
        case Value::Type::Bool: return plist_new_bool(value.asBool() ? 1 : 0);
        case Value::Type::Integer: return plist_new_uint(static_cast<std::uint64_t>(value.asInt()));
        case Value::Type::Real: return plist_new_real(value.asDouble());
        case Value::Type::Text: return plist_new_string(value.asString().c_str());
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
        default: return plist_new_string("");
    }
}

}  // namespace

std::optional<Value> parsePropertyList(const Bytes& bytes, const std::string& what) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) {
        log("Property list is empty or too large: %s", what.c_str());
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
    std::optional<Bytes> bytes;
    if (Runtime::exists() && Runtime::current().files()) {
        bytes = Runtime::current().files()->readBytes(path);
    } else {
        std::ifstream in(path, std::ios::binary);
        if (in) bytes = Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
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
