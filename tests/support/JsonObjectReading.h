#pragma once
// Reading back the JSON objects the analyses build (JsonText.h), for GoogleTest tests:
// their keys in order, and the number under a key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "JsonText.h"

inline std::vector<std::string> JsonKeys(const JsonValue::Object& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object)
        keys.push_back(key);
    return keys;
}

// The number under `key`, NAN for null (and a failure when there is no such key).
inline double JsonNumberAt(const JsonValue::Object& object, const std::string& key)
{
    for (const auto& [k, v] : object) {
        if (k != key)
            continue;
        if (const auto* x = std::get_if<double>(&v.Value()))
            return *x;
        if (const auto* i = std::get_if<int64_t>(&v.Value()))
            return static_cast<double>(*i);
        return NAN;
    }
    ADD_FAILURE() << "no key " << key;
    return NAN;
}
