/*
 * Ages, moves and emits particles frame by frame and turns the live ones into quads. Update hands
 * the frame time to Simulate, which moves the old particles before it emits, so a new one starts
 * at age 0 in the centre. Play resets the cycle and fires the burst; steady emission comes from
 * later Simulate calls. OnPopulateMesh reads the same list without changing it.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"

namespace engine {

std::unique_ptr<Component> ParticleSystem::Clone() const {
  std::unique_ptr<Component> copy = CloneAs(*this);
  if (auto* ps = static_cast<ParticleSystem*>(copy.get())) {
    ps->particles_.clear();
    ps->playing_ = ps->emitting_ = false;
    ps->cycleTime_ = ps->emitCarry_ = 0;
    // A fresh time-seeded generator replaces any copied state, so the clone does not continue the
    // original's sequence.
    ps->random_ = PrivateRandom();
  }
  return copy;
}

void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emitCarry_ = 0;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
}

void ParticleSystem::Clear() {
  if (!particles_.empty()) Redraw::Request();
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  // Particles over the cap are dropped, not postponed: Simulate has already taken them out of
  // emitCarry_.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    float angle = (direction + (Random01() - 0.5f) * spread) * math::kDeg2Rad;
    Particle p;
    p.velocity = Vector2(std::cos(angle), std::sin(angle)) * startSpeed;
    // The floor keeps p.age / p.lifetime in OnPopulateMesh from dividing by zero.
    p.lifetime = std::max(1e-3f, startLifetime);
    p.size = startSize;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (emitting_) {
    float remaining = dt;
    while (remaining > 0 && emitting_) {
      // Cuts the step at the cycle's end so that a long dt still fires each burst: with duration
      // 1, cycleTime_ 0.9 and dt 0.3, the steps are 0.1 and 0.2.
      float step = std::min(remaining, std::max(1e-3f, duration) - cycleTime_);
      // The fraction carries over: at rate 10 and dt 0.04 the carry goes 0.4, 0.8, 1.2, then one
      // particle is emitted and 0.2 stays.
      emitCarry_ += emissionRate * step;
      int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
      cycleTime_ += step;
      remaining -= step;
      if (cycleTime_ >= std::max(1e-3f, duration)) {
        if (loop) {
          cycleTime_ = 0;
          if (burstCount > 0) Emit(burstCount);
        } else {
          emitting_ = false;
        }
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnEnable() {
  Graphic::OnEnable();
  if (playOnAwake) {
    Clear();
    Play();
  }
}

void ParticleSystem::OnDisable() {
  Graphic::OnDisable();
  Stop();
  Clear();
}

void ParticleSystem::Update() {
  Simulate(static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()));
  if (!particles_.empty()) Redraw::Request();
}

void ParticleSystem::OnPopulateMesh(std::vector<UIVertex>& out) const {
  const Color tint = color();
  for (const auto& p : particles_) {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    float half = p.size * math::Lerp(1.0f, endSizeScale, t) * 0.5f;
    Color c = Color::Lerp(startColor, endColor, t) * tint;
    AddQuad(out, p.position - Vector2(half, half), p.position + Vector2(half, half), c);
  }
}

}  // namespace engine
