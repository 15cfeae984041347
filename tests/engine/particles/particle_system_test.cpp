/*
 * Runs a particle system on a canvas frame by frame and checks its counts, drawing, bursts and
 * restarts. Make gives it known settings: 60 particles a second that live half a second, so about
 * 30 are alive once it has settled. Emitting and playing are separate states: Stop ends the
 * emission at once, but the system counts as playing until its last particle has died.
 */
#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>

#include "engine/random.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

class ParticleSystemTest : public qmtest::SceneTest {
 protected:
  ParticleSystem* Make(bool loop) {
    GameObject* root = Canvas::CreateCanvasObject("Root", 0);
    auto* go = GameObject::CreateWith<RectTransform>("Sparks", root->transform());
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->loop = loop;
    ps->duration = 1.0f;
    ps->emissionRate = 60.0f;
    ps->startLifetime = 0.5f;
    ps->Seed(7);
    // Awake ran before the settings: start over with them.
    ps->Clear();
    ps->Play();
    return ps;
  }
};

TEST_F(ParticleSystemTest, EmitsMovesFadesAndDies) {
  ParticleSystem* ps = Make(true);
  ps->gravity = Vector2(0, -100);
  Step(30);  // half a second at 60 particles a second, each living half a second
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_NEAR(ps->particleCount(), 30, 2);
  const auto& p = ps->particles().front();
  EXPECT_GT(p.position.Magnitude(), 0.0f);
  // Drawn as one quad each, the oldest fainter than its start colour.
  auto mesh = ps->BuildMesh();
  EXPECT_EQ(mesh.size(), static_cast<std::size_t>(ps->particleCount()) * 4);
  EXPECT_LT(mesh.front().color.a, 0.2f);
  bool inDrawList = false;
  for (const auto& e : UISystem::BuildDrawList()) inDrawList |= e.graphic == ps;
  EXPECT_TRUE(inDrawList);

  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  int left = ps->particleCount();
  // Six frames are a tenth of a second, a fifth of a lifetime: the oldest particles have died and
  // the youngest live on. The 30 frames after that outlast them all.
  Step(6);
  EXPECT_LT(ps->particleCount(), left);
  EXPECT_GT(ps->particleCount(), 0);
  Step(30);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());

  ps->Play();
  Step(10);
  EXPECT_GT(ps->particleCount(), 0);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  // Clear removes the particles but does not stop the system.
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, OneCycleEndsByItselfAndBurstsAtItsStart) {
  ParticleSystem* ps = Make(false);
  // Make has already started a cycle; it is stopped so that Play begins a new one and fires the
  // burst. With no steady emission, the 12 are the burst alone.
  ps->Stop();
  ps->burstCount = 12;
  ps->emissionRate = 0;
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 12);
  // 70 frames are about 1.17 seconds, past both the one-second cycle and the half-second lives.
  Step(70);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  // No more than maxParticles live at once.
  ps->maxParticles = 5;
  // Emit works on a system that is not playing, and the cap cuts 50 down to 5.
  ps->Emit(50);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleSystemTest, SwitchingTheObjectOffAndOnRestartsIt) {
  ParticleSystem* ps = Make(true);
  Step(20);
  ps->gameObject()->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->gameObject()->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  // The flag is read again when the object is switched on, so changing it now prevents the
  // restart.
  ps->playOnAwake = false;
  ps->gameObject()->SetActive(false);
  ps->gameObject()->SetActive(true);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, DrawsNothingFromTheGamesRandomSequence) {
  Random::InitState(42);
  float expected = Random::Value();
  // Back to the same seed: had the system drawn even one number from Random, the value below would
  // be a later one of the sequence.
  Random::InitState(42);
  ParticleSystem* ps = Make(true);
  Step(30);
  ASSERT_GT(ps->particleCount(), 0);
  EXPECT_EQ(Random::Value(), expected);
}

}  // namespace
}  // namespace engine
