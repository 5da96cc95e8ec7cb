// Value: a dynamically typed value (null, bool, integer, real, text, data, array, map),
// the form in which property lists and configuration reach the game.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;
using Bytes = std::vector<std::uint8_t>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, Text, Data, Array, Map };

    Value() = default;
    Value(bool v) : data_(v) {}                            // NOLINT(google-explicit-constructor)
    Value(int v) : data_(static_cast<std::int64_t>(v)) {}  // NOLINT(google-explicit-constructor)
    Value(std::int64_t v) : data_(v) {}                    // NOLINT(google-explicit-constructor)
    Value(double v) : data_(v) {}                          // NOLINT(google-explicit-constructor)
    Value(const char* v) : data_(std::string(v)) {}        // NOLINT(google-explicit-constructor)
    Value(std::string v) : data_(std::move(v)) {}          // NOLINT(google-explicit-constructor)
    Value(Bytes v) : data_(std::move(v)) {}                // NOLINT(google-explicit-constructor)
    Value(ValueVector v) : data_(std::move(v)) {}          // NOLINT(google-explicit-constructor)
    Value(ValueMap v) : data_(std::move(v)) {}             // NOLINT(google-explicit-constructor)

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isMap() const { return type() == Type::Map; }
    bool isArray() const { return type() == Type::Array; }
    bool isText() const { return type() == Type::Text; }

    // Conversions are lenient, as property-list readers are: text "12" reads as 12, a number
    // as its decimal text, anything else as the zero value.
    bool asBool() const;
    std::int64_t asInt() const;
    double asDouble() const;
    std::string asString() const;

    // Empty containers for values of another type.
    const ValueMap& asMap() const;
    const ValueVector& asArray() const;
    const Bytes& asData() const;
    ValueMap& mutableMap();
    ValueVector& mutableArray();

    // Map member by key; a null value when absent or when this is not a map.
    const Value& operator[](const std::string& key) const;

    bool operator==(const Value& other) const { return data_ == other.data_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, ValueVector, ValueMap> data_;
};

}  // namespace engine
