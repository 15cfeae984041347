/*
 * Puts the sprite of one theme slot on an image and cross-fades when the theme changes. Awake
 * shows the current theme without a fade and then listens for changes, each of which runs
 * RefreshTheme with a fade. For the fade a copy of the image keeps the old look and fades out
 * while the image itself takes the new sprite and fades in. oldImage, tween and restAlpha carry
 * that state from one refresh to the next.
 */
#include "ui/theme_comp.h"

#include "core/game_event_component.h"
#include "core/ui_events.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "runtime/bg_manager.h"
#include "runtime/texture_manager.h"

std::shared_ptr<engine::Sprite> ThemeComp::SlotSprite(const ThemeAssets& set, SlotType slot) {
  switch (slot) {
    case SlotType::AnswerBg: return set.answerBgSprite;
    case SlotType::BG0: return set.bg0Sprite;
    case SlotType::BG1: return set.bg1Sprite;
    case SlotType::BG2: return set.bg2Sprite;
    case SlotType::BG3: return set.bg3Sprite;
    case SlotType::ADD: return set.addSprite;
    case SlotType::NEXT_LEVEL_BG: return set.nextLevelBgSprite;
    case SlotType::TOP_BTN_BG: return set.topBtnBgSprite;
    case SlotType::BOTTOM_BTN_BG: return set.bottomBtnBgSprite;
    case SlotType::BLOCK: return set.blockSprite;
    case SlotType::None: break;
  }
  return nullptr;
}

ThemeComp* ThemeComp::Attach(engine::GameObject* go, SlotType slot) {
  if (!go) return nullptr;
  ThemeComp* themed = go->AddComponent<ThemeComp>();
  // On an inactive object the image is not found yet; Awake then does the first refresh later,
  // with the slot already set.
  themed->type = slot;
  // On an active object Awake has run already, with no slot to show yet.
  if (themed->image) themed->RefreshTheme(false);
  return themed;
}

void ThemeComp::Awake() {
  image = GetComponent<engine::Image>();
  if (!image) return;
  RefreshTheme(false);
  GetEventComp()->Listen<UIEvents::ThemeChanged>([this](const UIEvents::ThemeChanged&) { RefreshTheme(true); });
}

// The sequence's callback uses this component, so the sequence must not outlive it.
void ThemeComp::OnDestroy() { tween.Kill(); }

// restAlpha is the alpha the image returns to, and it is read only while no fade runs. If an image
// of alpha 0.8 has reached 0.4 when the theme changes again, restAlpha stays 0.8: the new copy
// starts from 0.4, and the image fades from 0 back to 0.8.
void ThemeComp::RefreshTheme(bool fade) {
  engine::Image* img = image.Get();
  if (!img) return;
  // A change during a cross-fade fades to the image's own alpha, not to where the fade had got.
  if (!tween.IsActive()) restAlpha = img->color().a;
  // A copy left from an unfinished fade goes first, so at most one old image remains.
  if (engine::GameObject* old = oldImage.Get()) {
    engine::Destroy(old);
    oldImage = nullptr;
  }
  BGManager* bg = BGManager::InstanceIfExists();
  TextureManager* textures = TextureManager::InstanceIfExists();
  const int themeId = bg ? bg->CurrentBgInfo().themeId : 0;
  std::shared_ptr<ThemeAssets> set = textures ? textures->GetThemeAssets(themeId) : nullptr;

  engine::Image* copyImage = nullptr;
  auto* rt = gameObject()->transformAs<engine::RectTransform>();
  if (fade && rt) {
    engine::GameObject* copy =
        engine::GameObject::CreateWith<engine::RectTransform>(gameObject()->name() + "_old", transform()->parent());
    copy->SetActive(gameObject()->activeSelf());
    copy->transform()->SetSiblingIndex(transform()->GetSiblingIndex());
    auto* crt = copy->transformAs<engine::RectTransform>();
    crt->SetAnchors(rt->anchorMin(), rt->anchorMax());
    crt->SetPivot(rt->pivot());
    crt->SetSizeDelta(rt->sizeDelta());
    crt->SetAnchoredPosition(rt->anchoredPosition());
    crt->SetLocalPosition(rt->localPosition());
    crt->SetLocalScale(rt->localScale());
    crt->SetLocalRotationZ(rt->localRotationZ());
    copyImage = copy->AddComponent<engine::Image>();
    copyImage->SetSprite(img->sprite());
    copyImage->SetType(img->type());
    copyImage->SetFillMethod(img->fillMethod());
    copyImage->SetFillAmount(img->fillAmount());
    copyImage->SetFillClockwise(img->fillClockwise());
    copyImage->SetFillOrigin(img->fillOrigin());
    copyImage->SetRaycastTarget(img->raycastTarget());
    // The colour must be copied before the image's own alpha is set to 0 below, or the copy would
    // be invisible from the start.
    copyImage->SetColor(img->color());
    oldImage = copy;
  }
  // Without a loaded set or a slot the image keeps its present sprite.
  if (set && type != SlotType::None) img->SetSprite(SlotSprite(*set, type));
  if (fade && copyImage) {
    tween.Kill();
    engine::Ref<engine::GameObject> copyRef = oldImage;
    img->SetColor(img->color().WithAlpha(0.0f));
    tween = engine::Tweens::CreateSequence(this);
    tween.Append(engine::Tweens::Fade(static_cast<engine::Graphic*>(copyImage), 0.0f, CROSS_FADE));
    // Join runs this fade alongside the copy's fade-out, and the callback appended next waits for
    // the end of both.
    tween.Join(engine::Tweens::Fade(static_cast<engine::Graphic*>(img), restAlpha, CROSS_FADE));
    // The callback holds its own reference to this fade's copy and clears oldImage only if that is
    // still the same object.
    tween.AppendCallback([this, copyRef] {
      if (engine::GameObject* go = copyRef.Get()) engine::Destroy(go);
      if (oldImage.Get() == copyRef.Get()) oldImage = nullptr;
    });
  }
}
