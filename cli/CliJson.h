// JSON output of the commands. Large lists are written row by row: the head of an object is
// written with its array left open, then each row as its own compact document, so that a
// list of millions of ELS never stands in memory as one document.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qelcli {

// Objects keep their fields in the order they were set.
using Json = nlohmann::ordered_json;

// Compact text of value; bytes that are not UTF-8 become U+FFFD instead of failing.
std::string JsonText(const Json& value);

// A number, or null for a value JSON cannot hold (an infinity or NaN).
Json JsonNumber(long double value);

// The text of object head without its closing brace, followed by `"arrayKey":[`; the caller
// writes the array's rows and then "]}".
std::string JsonOpenArray(const Json& head, const char* arrayKey);

}  // namespace qelcli
