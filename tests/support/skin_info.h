#pragma once

#include <string>

#include "runtime/bg_info.h"

namespace qmtest {

// A background skin as a table row would give it, with a colour of its own per id (ids 1 to 10), so
// a test can tell which skin's colour it sees.
inline BGInfo Skin(int id, const std::string& resource, int themeId = 0) {
  BGInfo info;
  info.id = id;
  info.resourceName = resource;
  info.themeId = themeId;
  info.color = info.themeColor = engine::Color(0.1f * static_cast<float>(id), 0.4f, 0.6f, 1);
  return info;
}

}  // namespace qmtest
