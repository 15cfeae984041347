#pragma once

#include "engine/component.h"

// A placeholder some templates carry; it does nothing.
class TestCompression : public engine::Component {
 public:
  void Start() override {}
  void Update() override {}
};
