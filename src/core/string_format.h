#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/game_utils.h"

// Fills "{0}", "{1}", ... with the arguments' text forms; "{{" and "}}" are literal braces. A
// placeholder without an argument (or malformed) is kept as written, never an error: formats come
// from translated texts too.
std::string StringFormat(std::string_view format, const std::vector<std::string>& args);

template <class... Args>
std::string StringFormatArgs(std::string_view format, const Args&... args) {
  return StringFormat(format, std::vector<std::string>{GameUtils::ToText(args)...});
}
