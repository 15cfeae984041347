#pragma once

#include <deque>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_polyline.h"

// A short fading trail behind a flyer: the world positions its object passed through in the last
// `time` seconds of game time, drawn as a line in the trail's own space (the trail object rides on
// the flyer, so the points are re-projected each frame).
class FlyerTrail : public engine::Component {
 public:
  float time = 0.25f;

  // Forgets the path: the next frame starts a new trail at the flyer.
  void Clear();
  int PointCount() const { return static_cast<int>(points_.size()); }

  engine::Ref<engine::UIPolyline> line;

 protected:
  void LateUpdate() override;

 private:
  struct Point {
    engine::Vector3 world;
    double at;
  };
  std::deque<Point> points_;
};
