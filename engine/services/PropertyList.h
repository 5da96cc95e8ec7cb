// PropertyList: reading and writing property lists (XML or binary) as nested values.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace engine {

// Null (with a log line naming `what`) when the bytes are not a property list.
std::optional<Value> parsePropertyList(const Bytes& bytes, const std::string& what = "property list");
// Reads a file through the runtime's file system (or as a plain path without one).
std::optional<Value> readPropertyList(const std::string& path);

enum class PropertyListFormat { Xml, Binary };
Bytes serializePropertyList(const Value& value, PropertyListFormat format = PropertyListFormat::Xml);

}  // namespace engine
