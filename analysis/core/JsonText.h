#pragma once
// A small JSON writer: null, booleans, numbers, strings, arrays and objects whose keys keep
// the order they were given in. Numbers are written as the shortest text that reads back
// as the same double (so no digit is lost and none is invented); an infinity or a
// not-a-number has no JSON form and is written as null. Strings are UTF-8 passed through,
// with '"', '\' and the control characters escaped. Compact output, no white space. No Qt.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default;  // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : value_(b) {}
    JsonValue(double x) : value_(x) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JsonValue(T i) : value_(static_cast<int64_t>(i)) {}
    JsonValue(std::string s) : value_(std::move(s)) {}
    JsonValue(std::string_view s) : value_(std::string(s)) {}
    JsonValue(const char* s) : value_(std::string(s)) {}
    JsonValue(Array a) : value_(std::move(a)) {}
    JsonValue(Object o) : value_(std::move(o)) {}
    // A number, or null when there is none.
    JsonValue(const std::optional<double>& x)
    {
        if (x)
            value_ = *x;
    }

    const auto& Value() const { return value_; }

private:
    std::variant<std::nullptr_t, bool, double, int64_t, std::string, Array, Object> value_ = nullptr;
};

std::string JsonText(const JsonValue& value);

// A string as a JSON string literal, quotes included.
std::string JsonQuoted(std::string_view text);

// A double as a JSON number ("null" when it is not finite).
std::string JsonNumber(double x);
