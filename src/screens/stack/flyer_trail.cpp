/*
 * Each late update records the flyer's position, drops points older than `time` and redraws the
 * line from the rest.
 */
#include "screens/stack/flyer_trail.h"

#include <vector>

#include "engine/time.h"
#include "engine/transform.h"

void FlyerTrail::Clear() {
  points_.clear();
  if (line) line->SetPoints({});
}

void FlyerTrail::LateUpdate() {
  const double now = engine::Time::time();
  engine::Transform* t = transform();
  const engine::Vector3 here = t->position();
  // A resting flyer adds no duplicates, so its trail shrinks as the old points expire.
  if (points_.empty() || points_.back().world != here) points_.push_back({here, now});
  while (!points_.empty() && now - points_.front().at > time) points_.pop_front();
  if (!line) return;
  std::vector<engine::Vector2> local;
  local.reserve(points_.size());
  for (const Point& p : points_) {
    const engine::Vector3 l = t->InverseTransformPoint(p.world);
    local.push_back({l.x, l.y});
  }
  line->SetPoints(std::move(local));
}
