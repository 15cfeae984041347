#pragma once

#include <string>

#include "engine/math.h"

// One background skin as the screens use it, built from a row of the background table.
struct BGInfo {
  int id = 0;
  std::string resourceName;
  engine::Color color;
  // Delivered in a downloaded bundle (`bundle`) rather than built in.
  bool ota = false;
  std::string bundle;
  // The translation key of the skin's name.
  std::string name;
  engine::Color themeColor;
  int squareColorIndex = 0;
  int themeId = 0;
};
