/*
 * Builds the effect objects in code and registers a builder for each under its resource path.
 * Register only stores the builders; the objects are made when a builder is called with a parent.
 * The encouragement words share one builder and differ by their row in kWords, while the combo
 * element has its own, which also wires the child objects into its component. Names tie the parts
 * together: the clips address children by object name, and the paths have to match those that
 * EffectsManager loads.
 */
#include "runtime/effect_templates.h"

#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/base_effect.h"
#include "runtime/combo_element_fly_effect.h"
#include "runtime/effects_manager.h"

namespace {

// `name` is used for the resource path, the root object and the clip, `text` is what the player
// sees, and `colour` is a colour name for the label.
struct Word {
  const char* name;
  const char* text;
  const char* colour;
};

// Each name has to equal the part after "Encourage/" in EffectsManager::EffectTable, or that kind
// will not find its template.
constexpr Word kWords[] = {
    {"Good", "Good!", "leafLight"},
    {"Great", "Great!", "skyLight"},
    {"Brilliant", "Brilliant!", "grapeLight"},
    {"Wonderful", "Wonderful!", "berryLight"},
    {"Amazing", "Amazing!", "sunLight"},
    {"Excellent", "Excellent!", "goldLight"},
    {"Fantastic", "Fantastic!", "berryLight"},
    {"Incredible", "Incredible!", "goldLight"},
};

engine::GameObject* BuildEncourage(const Word& word, engine::Transform* parent) {
  engine::GameObject* root = kit::Rect(word.name, parent, {0, 0}, {900, 240});
  engine::GameObject* textGo = kit::Rect("Text", root->transform(), {0, 0}, {900, 240});
  engine::Text* text = kit::Label(textGo, "title", word.text, word.colour);
  text->SetFontSize(110);

  auto clip =
      std::make_shared<engine::AnimationClip>(std::string(word.name) + "_play", EffectTemplates::ENCOURAGE_LENGTH);
  // The word pops from 0.4 to 1.15 by 0.2 s, settles at 1 by 0.35 s, then grows slowly to 1.05.
  // The last keys of all three tracks sit at 1.2, equal to ENCOURAGE_LENGTH, so a new length needs
  // new keys as well.
  clip->Scale("Text",
              {{0.0f, {0.4f, 0.4f, 1}}, {0.2f, {1.15f, 1.15f, 1}}, {0.35f, {1, 1, 1}}, {1.2f, {1.05f, 1.05f, 1}}},
              engine::KeyInterpolation::Smooth);
  // Fully visible from 0.12 s to 0.9 s, then faded out by the end, while the position track keeps
  // lifting the word.
  clip->Alpha("Text", {{0.0f, 0.0f}, {0.12f, 1.0f}, {0.9f, 1.0f}, {1.2f, 0.0f}});
  clip->LocalPosition("Text", {{0.0f, {0, -30, 0}}, {0.35f, {0, 0, 0}}, {1.2f, {0, 60, 0}}});
  auto* player = root->AddComponent<engine::Animation>();
  // The clip waits for an explicit play, so building or fetching a copy does not start it.
  player->playAutomatically = false;
  player->SetClip(clip);
  root->AddComponent<BaseEffect>();
  return root;
}

// Particles fade by going to the same colour with alpha 0. Playing on awake is off because
// ComboElementFlyEffect starts them itself.
engine::ParticleSystem* Particles(engine::GameObject* go, engine::Color colour) {
  auto* p = go->AddComponent<engine::ParticleSystem>();
  p->SetSprite(engine::SpriteAtlas::Find("particle_dot"));
  p->startColor = colour;
  p->endColor = colour.WithAlpha(0.0f);
  p->playOnAwake = false;
  return p;
}

}  // namespace

engine::GameObject* EffectTemplates::BuildComboElement(engine::Transform* parent) {
  const kit::Theme& theme = kit::Theme::Get();
  engine::GameObject* root = kit::Rect("ComboElementFlyEffect", parent, {0, 0}, {120, 120});

  engine::GameObject* tailGo = kit::Rect("Tail", root->transform(), {0, 0}, {120, 120});
  engine::ParticleSystem* tail = Particles(tailGo, theme.color("goldLight"));
  tail->emissionRate = 60.0f;
  tail->startLifetime = 0.45f;
  tail->startSpeed = 40.0f;
  tail->startSize = 34.0f;
  tail->endSizeScale = 0.2f;

  engine::GameObject* flower = kit::Rect("Flower", root->transform(), {0, 0}, {120, 120});
  kit::Sprite(flower, "combo_flower");

  engine::GameObject* boomGo = kit::Rect("Explosion", root->transform(), {0, 0}, {120, 120});
  engine::ParticleSystem* boom = Particles(boomGo, theme.color("berryLight"));
  // A single burst: no looping and no steady emission, so the 24 particles of burstCount are all
  // that one play gives.
  boom->loop = false;
  boom->duration = 0.1f;
  boom->emissionRate = 0.0f;
  boom->burstCount = 24;
  boom->startLifetime = 0.6f;
  boom->startSpeed = 420.0f;
  boom->startSize = 30.0f;
  boom->endSizeScale = 0.3f;
  boom->gravity = {0, -300};

  // The clip takes its name from FLY_CLIP because PlayFlyAnim asks for it by that constant. It
  // turns the child called "Flower" once, 360 degrees in 0.7 s, so renaming that child would break
  // the track.
  auto spin = std::make_shared<engine::AnimationClip>(ComboElementFlyEffect::FLY_CLIP, 0.7f);
  spin->RotationZ("Flower", {{0.0f, 0.0f}, {0.7f, -360.0f}});
  auto* player = root->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  player->AddClip(spin);

  auto* effect = root->AddComponent<ComboElementFlyEffect>();
  effect->flower = flower;
  effect->tail = tail;
  effect->explosion = boom;
  // Both start hidden, so a fresh copy shows only the flower until PlayFlyAnim or PlayExplodeAnim
  // turns them on.
  tailGo->SetActive(false);
  boomGo->SetActive(false);
  return root;
}

void EffectTemplates::Register() {
  for (const Word& word : kWords) {
    // Capturing `word` by reference is sound because kWords has static storage and outlives every
    // registered builder.
    engine::Resources::RegisterTemplate(std::string(EffectsManager::EFFECTS_PATH) + "Encourage/" + word.name,
                                        [&word](engine::Transform* parent) { return BuildEncourage(word, parent); });
  }
  engine::Resources::RegisterTemplate(std::string(EffectsManager::EFFECTS_PATH) + "ComboElementFlyEffect",
                                      &BuildComboElement);
}
