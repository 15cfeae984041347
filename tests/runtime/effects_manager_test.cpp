/*
 * Exercises effects from loading to reuse: background preloading, choice by index, return to the
 * pool after a clip, and the two-stage combo flight. The tests take effects from the manager, hang
 * them under one layer object and step engine time to see what happens. Idle counts of the
 * reusable-object pool show when a played effect has gone back, and captured log lines show when a
 * template load was really attempted.
 */
#include "runtime/effects_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game_object.h"
#include "engine/resources.h"
#include "runtime/base_effect.h"
#include "runtime/combo_element_fly_effect.h"
#include "runtime/effect_templates.h"
#include "runtime/reusable_game_object_manager.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

using Kind = ReusableGameObjectType;

class EffectsManagerTest : public qmtest::CoreSceneTest {
 protected:
  EffectsManagerTest() {
    EffectTemplates::Register();
    parent_ = engine::GameObject::Create("EffectLayer");
  }
  // One test overrides a template and removes another, so the standard set is registered again for
  // whatever test runs next in the process.
  ~EffectsManagerTest() override { EffectTemplates::Register(); }

  engine::GameObject* parent_ = nullptr;
};

TEST_F(EffectsManagerTest, TemplatesPreloadInTheBackgroundAfterInitReportsAtOnce) {
  EffectsManager* effects = EffectsManager::Instance();
  bool done = false;
  effects->Init([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_TRUE(effects->IsLoading());
  // The budget is two frames per table entry plus four spare, so a table of ten entries would get
  // 24 steps and a longer table gets more.
  Step(static_cast<int>(EffectsManager::EffectTable().size()) * 2 + 4);
  EXPECT_FALSE(effects->IsLoading());
  for (const auto& [kind, name] : EffectsManager::EffectTable()) {
    EXPECT_NE(effects->GetEffect(kind), nullptr) << name;
  }
}

TEST_F(EffectsManagerTest, EncouragementIndexIsClampedToTheEightWords) {
  EffectsManager* effects = EffectsManager::Instance();
  // Out-of-range indexes land on the nearest end: -3 gives the word of 0, and 20 gives the word of
  // 7.
  const std::pair<int, Kind> cases[] = {{-3, Kind::EffectGood},
                                        {0, Kind::EffectGood},
                                        {2, Kind::EffectBrilliant},
                                        {7, Kind::EffectIncredible},
                                        {20, Kind::EffectIncredible}};
  for (auto [index, kind] : cases) {
    BaseEffect* effect = effects->GetEncourageEffect(index);
    ASSERT_NE(effect, nullptr) << index;
    EXPECT_EQ(effect->type, kind) << index;
  }
}

TEST_F(EffectsManagerTest, TwoCopiesPlayedAtOnceEachGoBackToThePoolAfterTheirClip) {
  EffectsManager* effects = EffectsManager::Instance();
  BaseEffect* first = effects->GetEncourageEffect(0);
  // Neither copy has been played yet, and still the second request must hand out another object;
  // sharing one would let the second Play cut into the first.
  BaseEffect* second = effects->GetEncourageEffect(0);
  ASSERT_TRUE(first && second);
  ASSERT_NE(first, second);
  first->Play(parent_->transform(), {0, 0, 0});
  StepSeconds(0.5);
  second->Play(parent_->transform(), {0, 0, 0});
  const std::string key = ReusableGameObjectManager::Key(Kind::EffectGood, 0);
  EXPECT_EQ(ReusableGameObjectManager::Instance()->IdleCount(key), 0);
  // The clock now stands 0.1 s past the end of the first clip, while the second copy, started 0.5
  // s later, still has 0.4 s to play. The next 0.5 s takes that one past its end as well.
  StepSeconds(EffectTemplates::ENCOURAGE_LENGTH - 0.5 + 0.1);
  EXPECT_EQ(ReusableGameObjectManager::Instance()->IdleCount(key), 1);
  StepSeconds(0.5);
  EXPECT_EQ(ReusableGameObjectManager::Instance()->IdleCount(key), 2);
  // Going back to the pool also takes the objects off the layer, so nothing piles up under it.
  EXPECT_EQ(parent_->childCount(), 0);
}

TEST_F(EffectsManagerTest, ComboElementMustBeAFlyEffectAndAMissingTemplateIsTriedOnce) {
  // A template whose component is a plain effect is no combo element.
  engine::Resources::RegisterTemplate(std::string(EffectsManager::EFFECTS_PATH) + "ComboElementFlyEffect",
                                      [](engine::Transform* parent) {
                                        engine::GameObject* go = engine::GameObject::Create("Plain", parent);
                                        go->AddComponent<BaseEffect>();
                                        return go;
                                      });
  EffectsManager* effects = EffectsManager::Instance();
  EXPECT_EQ(effects->GetComboElementFlyEffect(), nullptr);

  qmtest::LogRecorder log;
  engine::Resources::UnregisterTemplate(std::string(EffectsManager::EFFECTS_PATH) + "Encourage/Great");
  EXPECT_EQ(effects->GetEffect(Kind::EffectGreat), nullptr);
  EXPECT_TRUE(log.Contains("load failed"));
  // With the log emptied, a "load failed" line could come only from the second request. Its
  // absence shows that the failure was remembered and not tried again.
  log.Clear();
  EXPECT_EQ(effects->GetEffect(Kind::EffectGreat), nullptr);
  EXPECT_FALSE(log.Contains("load failed"));
}

TEST_F(EffectsManagerTest, ComboElementFlightEndsAtItsTargetAndRecyclingStopsIt) {
  ComboElementFlyEffect* element = EffectsManager::Instance()->GetComboElementFlyEffect();
  ASSERT_NE(element, nullptr);
  element->transform()->SetParent(parent_->transform(), false);
  int started = 0, ended = 0;
  element->Fly1(
      1.0f, 1.5f, 0.36f, {-300, -400, 0}, {200, 500, 0}, 0.1f, 0.7f, [&] { ++started; }, [&] { ++ended; });
  Step();
  EXPECT_EQ(started, 0);  // the delay first
  StepSeconds(0.15);
  EXPECT_EQ(started, 1);
  // The flight waits 0.1 s and lasts 0.7 s, so it is over at 0.8 s; the steps so far add up to at
  // least 0.9 s.
  StepSeconds(0.75);
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(element->transform()->position().x, 200.0f, 0.5f);
  EXPECT_NEAR(element->transform()->position().y, 500.0f, 0.5f);
  // Only the flower shrinks; the tail and the burst keep their size.
  EXPECT_NEAR(element->Scale(), 0.36f, 0.01f);
  EXPECT_NEAR(element->flower->transform()->localScale().x, 0.36f, 0.01f);
  EXPECT_FLOAT_EQ(element->transform()->localScale().x, 1.0f);

  element->Fly2(0.36f, 0.36f, 1.0f, {200, 500, 0}, {0, 0, 0}, 0.0f, 0.7f, nullptr, [&] { ++ended; });
  StepSeconds(0.2);
  // The flight is stopped 0.2 s into its 0.7 s. The following second would be long enough for it
  // to finish, so a count still at 1 means the end callback was dropped.
  element->Recycle();
  StepSeconds(1.0);
  EXPECT_EQ(ended, 1);  // a recycled flight never completes
}

}  // namespace
