/*
 * Copies two rendered frames into sprites and animates the change from one to the other. SetRT1
 * and SetRT2 both go through CopyInto to fill the old and the new snapshot; they come before Fade
 * or Shift, which only move, scale and colour whatever sprites the renderers hold. Both
 * transitions reset position, scale and colour first, because an earlier run leaves its end values
 * on the shared renderers. ReleaseSnapshots comes last, since it empties the sprites that a
 * running transition still shows.
 */
#include "ui/transition_effect.h"

#include "engine/game_object.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_2d.h"
#include "engine/tween/tweens.h"
#include "engine/ui/sprite.h"

using engine::Tweens;

// Does nothing without a renderer or a texture, so an earlier snapshot then stays in place.
void TransitionEffect::CopyInto(engine::SpriteRenderer* renderer, const std::shared_ptr<engine::RenderTexture>& rt,
                                const char* name) {
  if (!renderer || !rt) return;
  engine::Texture2D picture(rt->width(), rt->height());
  // ReadPixels takes its pixels from the active render texture, which is global state. The
  // previous one is remembered and put back, or later drawing would land in the snapshot's
  // texture.
  auto previous = engine::RenderTexture::active();
  engine::RenderTexture::SetActive(rt);
  picture.ReadPixels(engine::Rect(0, 0, static_cast<float>(rt->width()), static_cast<float>(rt->height())), 0, 0);
  picture.Apply();
  engine::RenderTexture::SetActive(previous);
  // The sprite keeps the pixels; the picture itself goes at the end of this call.
  renderer->SetSprite(picture.CreateSprite(name));
}

void TransitionEffect::SetRT1(const std::shared_ptr<engine::RenderTexture>& rt1) {
  CopyInto(snapshot1Sprite.Get(), rt1, "snapshot1");
}
void TransitionEffect::SetRT2(const std::shared_ptr<engine::RenderTexture>& rt2) {
  CopyInto(snapshot2Sprite.Get(), rt2, "snapshot2");
}

void TransitionEffect::ReleaseSnapshots() {
  for (engine::SpriteRenderer* r : {snapshot1Sprite.Get(), snapshot2Sprite.Get()}) {
    // Tweens on the renderer are ended before its sprite goes, and a missing renderer does not
    // keep the other from being emptied.
    if (!r) continue;
    Tweens::Kill(r);
    r->SetSprite(nullptr);
  }
}

// ---- building blocks ----------------------------------------------------------------------------

void TransitionEffect::FadeAlpha(engine::SpriteRenderer* view, float fromAlpha, float toAlpha, float duration,
                                 Callback onCompleted) {
  if (!view) {
    if (onCompleted) onCompleted();
    return;
  }
  // Starts from plain white at the given alpha, so a tint set earlier is lost.
  view->SetColor(engine::Color::White().WithAlpha(fromAlpha));
  // The callback is tested again inside the lambda because calling an empty std::function throws;
  // Fade passes nullptr for the old picture.
  Tweens::Fade(static_cast<engine::Component*>(view), toAlpha, duration).OnComplete([onCompleted] {
    if (onCompleted) onCompleted();
  });
}

void TransitionEffect::FadeOut(engine::SpriteRenderer* view, float duration, Callback onCompleted) {
  FadeAlpha(view, 1.0f, 0.0f, duration, std::move(onCompleted));
}
void TransitionEffect::FadeIn(engine::SpriteRenderer* view, float duration, Callback onCompleted) {
  FadeAlpha(view, 0.0f, 1.0f, duration, std::move(onCompleted));
}

void TransitionEffect::ScaleTo(engine::Transform* trans, float scale, float duration, Callback onCompleted) {
  if (!trans) {
    if (onCompleted) onCompleted();
    return;
  }
  Tweens::Scale(trans, scale, duration).OnComplete([onCompleted] {
    if (onCompleted) onCompleted();
  });
}

void TransitionEffect::LocalMoveTo(engine::Transform* trans, engine::Vector3 endValue, float duration,
                                   Callback onCompleted) {
  if (!trans) {
    if (onCompleted) onCompleted();
    return;
  }
  Tweens::LocalMove(trans, endValue, duration).SetEase(engine::Ease::Linear).OnComplete([onCompleted] {
    if (onCompleted) onCompleted();
  });
}

void TransitionEffect::TweenColor(engine::SpriteRenderer* img, engine::Color to, float duration) {
  if (img) Tweens::ColorTo(static_cast<engine::Component*>(img), to, duration).SetEase(engine::Ease::Linear);
}

// ---- the two transitions ------------------------------------------------------------------------

void TransitionEffect::Fade(Callback onCompleted) {
  engine::SpriteRenderer* s1 = snapshot1Sprite.Get();
  engine::SpriteRenderer* s2 = snapshot2Sprite.Get();
  // The plate belongs to Shift alone; left active, it could show through while both pictures are
  // half transparent.
  if (engine::SpriteRenderer* plate = themeColorSprite.Get()) plate->gameObject()->SetActive(false);
  for (engine::SpriteRenderer* s : {s1, s2}) {
    if (!s) continue;
    s->gameObject()->SetActive(true);
    s->transform()->SetLocalPosition({0, 0, 0});
    s->transform()->SetLocalScale(engine::Vector3::One());
  }
  FadeOut(s1, FADE_DURATION, nullptr);
  // Only the new picture's fade carries the callback. Both last equally long, and one callback on
  // each would report the end twice.
  FadeIn(s2, FADE_DURATION, std::move(onCompleted));
}

void TransitionEffect::Shift(int rt1Width, engine::Color from, engine::Color to, Callback onCompleted) {
  engine::SpriteRenderer* plate = themeColorSprite.Get();
  engine::SpriteRenderer* s1 = snapshot1Sprite.Get();
  engine::SpriteRenderer* s2 = snapshot2Sprite.Get();
  if (!plate || !s1 || !s2) {
    if (onCompleted) onCompleted();
    return;
  }
  for (engine::SpriteRenderer* r : {plate, s1, s2}) r->gameObject()->SetActive(true);
  plate->SetColor(from);
  // A width of 1000 gives 1000 * 0.01 * 0.75 = 7.5 units: the new picture starts at x = 7.5 and
  // the old one leaves towards x = -7.5.
  const engine::Vector3 offset{ShiftOffset(rt1Width), 0, 0};
  s1->transform()->SetLocalPosition({0, 0, 0});
  s1->transform()->SetLocalScale(engine::Vector3::One());
  s1->SetColor(engine::Color::White());
  s2->transform()->SetLocalPosition(offset);
  s2->transform()->SetLocalScale({0.5f, 0.5f, 1.0f});
  s2->SetColor(engine::Color::White());

  engine::Ref<engine::SpriteRenderer> oldRef(s1), plateRef(plate);
  engine::Sequence seq = Tweens::CreateSequence(this);
  // Append starts a new step and Join runs beside the last appended one. The old picture shrinks
  // from 0 to 0.8 s, the slide, fade and plate colour share 0.8 to 1.8 s, and the new picture
  // grows from 1.8 to 2.6 s.
  seq.Append(Tweens::Scale(s1->transform(), 0.5f, SHIFT_SCALE_DURATION));
  seq.Append(Tweens::LocalMove(s1->transform(), offset * -1.0f, SHIFT_MOVE_DURATION).SetEase(engine::Ease::Linear));
  seq.Join(Tweens::Fade(static_cast<engine::Component*>(s1), 0.0f, SHIFT_MOVE_DURATION));
  seq.Join(
      Tweens::ColorTo(static_cast<engine::Component*>(plate), to, SHIFT_MOVE_DURATION).SetEase(engine::Ease::Linear));
  seq.Join(Tweens::LocalMove(s2->transform(), {0, 0, 0}, SHIFT_MOVE_DURATION).SetEase(engine::Ease::Linear));
  seq.AppendCallback([oldRef] {
    if (engine::SpriteRenderer* r = oldRef.Get()) r->gameObject()->SetActive(false);
  });
  seq.Append(Tweens::Scale(s2->transform(), 1.0f, SHIFT_SCALE_DURATION));
  // The references are resolved when the step runs, so a plate that is gone by then is skipped and
  // the callback still follows.
  seq.AppendCallback([plateRef, onCompleted] {
    if (engine::SpriteRenderer* r = plateRef.Get()) r->gameObject()->SetActive(false);
    if (onCompleted) onCompleted();
  });
}
