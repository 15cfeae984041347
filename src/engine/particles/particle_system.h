#pragma once

#include <memory>
#include <vector>

#include "engine/random.h"
#include "engine/ui/graphic.h"

namespace engine {

class Sprite;

// Sprites emitted from the object's centre that move, shrink or grow, fade and die, drawn simply as
// tinted quads (in their canvas's order, or by cameras outside canvases). Headless runs simulate the
// same particles without drawing them. Particles live in the object's local space.
//
// Switching the object off stops and clears it; switching it on again restarts it when `playOnAwake`
// is set, which is how effects are replayed.
class ParticleSystem : public Graphic {
 public:
  struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
  };

  ParticleSystem() { SetRaycastTarget(false); }
  // The settings; the live particles and the emission in progress stay with the original.
  std::unique_ptr<Component> Clone() const override;

  // ---- settings ---------------------------------------------------------------------------
  float duration = 1.0f;  // seconds of emission per cycle
  bool loop = true;       // emit cycle after cycle until stopped
  bool playOnAwake = true;
  float emissionRate = 10.0f;  // particles per second
  int burstCount = 0;          // particles emitted at once when a cycle begins
  int maxParticles = 500;
  float startLifetime = 1.0f;
  float startSpeed = 100.0f;  // local units per second
  float startSize = 20.0f;    // local units
  float endSizeScale = 1.0f;  // size multiplier reached at the end of a particle's life
  float direction = 90.0f;    // degrees, 90 = up
  float spread = 360.0f;      // degrees of the emission cone around `direction`
  Vector2 gravity;            // local units per second squared
  Color startColor = Color::White();
  Color endColor = Color(1, 1, 1, 0);  // fades out by default
  bool useUnscaledTime = false;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

  // ---- control ----------------------------------------------------------------------------
  // Starts (or restarts the cycle of) emission; live particles stay.
  void Play();
  // Stops emitting; the live particles play out.
  void Stop();
  // Removes every live particle.
  void Clear();
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // From Play until Stop, or for a single cycle until its last particle died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seeds the system's own generator (its draws never touch the game's random sequence).
  void Seed(std::uint32_t seed) { random_.Seed(seed); }

  // Advances the simulation by `seconds` (Update does this every frame).
  void Simulate(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  void OnPopulateMesh(std::vector<UIVertex>& out) const override;

 private:
  float Random01() { return static_cast<float>(random_.NextDouble()); }

  std::shared_ptr<Sprite> sprite_;
  std::vector<Particle> particles_;
  PrivateRandom random_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
};

}  // namespace engine
