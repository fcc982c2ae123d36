#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A strict JSON reader (RFC 8259) for checking command output: raw control characters, invalid
// UTF-8, bad escapes, trailing commas and trailing text are all errors.
struct JsonValue {
    enum Kind { null, boolean, number, string, array, object };
    Kind kind = null;
    bool b = false;
    double n = 0;
    std::string s; // UTF-8, escapes decoded
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    bool has(const std::string& key) const { return members.count(key) != 0; }
    const JsonValue& operator[](const std::string& key) const { return members.at(key); }
    const JsonValue& operator[](size_t i) const { return items.at(i); }
};

// The value, or nullopt with the reason in error.
std::optional<JsonValue> ParseJson(const std::string& text, std::string* error);
