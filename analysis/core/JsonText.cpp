/*
 * Writes a JsonValue tree as compact JSON by appending to a single string. JsonText starts it;
 * Append picks the Writer overload for the type held, and arrays and objects call Append again for
 * their elements, so the depth of recursion follows the nesting of the value.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>

namespace {

// Declared ahead because Writer and Append call each other.
void Append(std::string& out, const JsonValue& value);

struct Writer {
    std::string& out;
    void operator()(std::nullptr_t) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(double x) const { out += JsonNumber(x); }
    void operator()(int64_t i) const { out += std::to_string(i); }
    void operator()(const std::string& s) const { out += JsonQuoted(s); }
    void operator()(const JsonValue::Array& a) const
    {
        out += '[';
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i > 0)
                out += ',';
            Append(out, a[i]);
        }
        out += ']';
    }
    // Keys are written as they come, with no check for duplicates.
    void operator()(const JsonValue::Object& o) const
    {
        out += '{';
        for (std::size_t i = 0; i < o.size(); ++i) {
            if (i > 0)
                out += ',';
            out += JsonQuoted(o[i].first);
            out += ':';
            Append(out, o[i].second);
        }
        out += '}';
    }
};

void Append(std::string& out, const JsonValue& value)
{
    std::visit(Writer{out}, value.Value());
}

}  // namespace

std::string JsonNumber(double x)
{
    // Tested first because to_chars would write "inf" or "nan", which JSON does not allow.
    if (!std::isfinite(x))
        return "null";
    // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308".
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return error == std::errc() ? std::string(buffer, end) : "null";
}

std::string JsonQuoted(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass for a control
        // character in the test below.
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += Hex[byte >> 4];
                out += Hex[byte & 0xf];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonText(const JsonValue& value)
{
    std::string out;
    Append(out, value);
    return out;
}
