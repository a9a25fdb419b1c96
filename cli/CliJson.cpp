/*
 * Renders JSON values as compact text and writes an object's head with one array left open, so
 * that its rows can follow one by one.
 */
#include "CliJson.h"

#include <cmath>

namespace qelcli {

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json JsonNumber(long double value) {
    if (!std::isfinite(value)) return nullptr;
    return static_cast<double>(value);
}

std::string JsonOpenArray(const Json& head, const char* arrayKey) {
    std::string text = JsonText(head.is_object() ? head : Json::object());
    text.pop_back();  // the closing brace
    // An empty or non-object head leaves just "{", which needs no comma before the key.
    if (text.size() > 1) text += ',';
    return text + JsonText(arrayKey) + ":[";
}

}  // namespace qelcli
