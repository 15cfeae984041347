#pragma once

#include "core/singleton.h"

// The feature switches of row 1 of the feature table, read at the moment of use.
class FeatureManager final : public Singleton<FeatureManager> {
 public:
  static bool HasComboSystem();
  static bool HasLock();
};
