// Value.cpp: lenient conversions between value types.
#include "engine/core/Value.h"

#include <cstdlib>
#include <sstream>

namespace engine {

namespace {
// Conversions switch on the type held and fall back to a zero value for types they do not cover.
// The const container accessors and the key lookup return references, so on a mismatch they hand
// out one of these shared constants, which outlive the call. The mutable accessors instead turn
// the value itself into an empty container.
const ValueMap emptyMap;
const ValueVector emptyArray;
const Bytes emptyData;
const Value nullValue;
}  // namespace

bool Value::asBool() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_);
        case Type::Integer:
            return std::get<std::int64_t>(data_) != 0;
        case Type::Real:
            return std::get<double>(data_) != 0.0;
        case Type::Text: {
            const std::string& s = std::get<std::string>(data_);
            // Spelling is matched exactly, then a leading whole number decides: "2x" is true,
            // while "TRUE" and "0.5" are false, as atoll stops at the first character that is no
            // digit.
            return s == "true" || s == "YES" || s == "yes" || std::atoll(s.c_str()) != 0;
        }
        default:
            return false;
    }
}

std::int64_t Value::asInt() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer:
            return std::get<std::int64_t>(data_);
        case Type::Real:
            // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<std::int64_t>(std::get<double>(data_));
        case Type::Text:
            // Reads the leading number and ignores the rest: "12px" gives 12, "px" gives 0, and a
            // number too large stops at the 64-bit limit.
            return std::strtoll(std::get<std::string>(data_).c_str(), nullptr, 10);
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1.0 : 0.0;
        case Type::Integer:
            return static_cast<double>(std::get<std::int64_t>(data_));
        case Type::Real:
            return std::get<double>(data_);
        case Type::Text:
            return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer:
            return std::to_string(std::get<std::int64_t>(data_));
        case Type::Real: {
            std::ostringstream out;
            // The stream's default precision keeps six significant digits, so 1234567.0 becomes
            // "1.23457e+06" and does not read back as the same number.
            out << std::get<double>(data_);
            return out.str();
        }
        case Type::Text:
            return std::get<std::string>(data_);
        default:
            return {};
    }
}

const ValueMap& Value::asMap() const { return isMap() ? std::get<ValueMap>(data_) : emptyMap; }
const ValueVector& Value::asArray() const { return isArray() ? std::get<ValueVector>(data_) : emptyArray; }
const Bytes& Value::asData() const { return type() == Type::Data ? std::get<Bytes>(data_) : emptyData; }

ValueMap& Value::mutableMap() {
    // A value of another type is discarded here, so asking for the map is itself a change.
    if (!isMap()) data_ = ValueMap{};
    return std::get<ValueMap>(data_);
}

ValueVector& Value::mutableArray() {
    if (!isArray()) data_ = ValueVector{};
    return std::get<ValueVector>(data_);
}

const Value& Value::operator[](const std::string& key) const {
    // Returning a null value rather than failing lets lookups be chained: v["a"]["b"] is null when
    // "a" is absent. Nothing is inserted.
    if (!isMap()) return nullValue;
    const ValueMap& map = std::get<ValueMap>(data_);
    auto it = map.find(key);
    return it == map.end() ? nullValue : it->second;
}

}  // namespace engine
