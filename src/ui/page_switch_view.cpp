/*
 * Start lays the pages out in a row, makes the dots and jumps to the first page. Swipes and arrow
 * buttons then go through ShowNext and ShowPrev, which move curIndex and slide the content, while
 * ShowPage places it directly. Both paths stop the page clips and refresh dots, arrows and text
 * from curIndex, so that index has to be set first. isTweening blocks further turns until the
 * slide completes.
 */
#include "ui/page_switch_view.h"

#include <algorithm>

#include "core/game_utils.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/tween/tweens.h"
#include "runtime/audio_manager.h"

namespace {

void PlayClick() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("click", 1.0f);
}

void ShowArrow(engine::Button* arrow) {
  if (arrow) arrow->gameObject()->SetActive(true);
}

// A hidden arrow is left at rest, so it does not come back mid-bounce.
void HideArrow(engine::Button* arrow) {
  if (!arrow) return;
  if (engine::Animation* anim = arrow->GetComponent<engine::Animation>()) anim->Stop();
  arrow->transform()->SetLocalScale(engine::Vector3::One());
  arrow->gameObject()->SetActive(false);
}

}  // namespace

void PageSwitchView::Start() {
  // Padding counts on both sides: a page 600 wide with 20 pending gives a mask of 640.
  if (engine::RectTransform* mask = maskTrans.Get()) mask->SetSizeDelta(pageSize + pagePending * 2.0f);
  const int n = pageCount();
  for (int i = 0; i < n; ++i) {
    if (PageView* page = pages[static_cast<std::size_t>(i)].Get()) {
      engine::Vector3 p = page->transform()->localPosition();
      page->transform()->SetLocalPosition({PageX(i), 0.0f, p.z});
    }
  }
  if (engine::RectTransform* c = content.Get()) c->SetLocalPosition(engine::Vector3::Zero());

  if (itemTemp.build) {
    for (int i = 0; i < n; ++i) {
      engine::Transform* parent = itemTempParent.Get() ? itemTempParent.Get() : transform();
      engine::GameObject* dot = GameUtils::InstantiateChild(parent, itemTemp);
      PageSwitchItem* item = dot ? dot->GetComponent<PageSwitchItem>() : nullptr;
      if (!item) {
        engine::Log::Error("PageSwitchView", "the dot template of " + gameObject()->name() + " has no PageSwitchItem");
        if (dot) engine::DestroyImmediate(dot);
        break;
      }
      dot->SetActive(true);
      engine::Vector3 p = dot->transform()->localPosition();
      // Centres the row on its parent: five dots 40 apart stand at -80, -40, 0, 40 and 80.
      const float x = ITEM_DELTA_X * static_cast<float>(i) - ITEM_DELTA_X * static_cast<float>(n - 1) / 2.0f;
      dot->transform()->SetLocalPosition({x, p.y, p.z});
      items.emplace_back(item);
    }
  }

  // Comes after the dots are made, so that they and the arrows get their first state here.
  ShowPage(0);

  if (engine::Button* left = leftBtn.Get()) {
    left->onClick().AddListener(this, [this] {
      PlayClick();
      ShowPrev();
    });
  }
  if (engine::Button* right = rightBtn.Get()) {
    right->onClick().AddListener(this, [this] {
      PlayClick();
      ShowNext();
    });
  }
}

void PageSwitchView::OnDestroy() { GameUtils::SafeKillTween(tween, false); }

// With pages 600 wide and a space of 20, page 2 stands at 1240; moving the content to -1240 brings
// it into the mask.
float PageSwitchView::PageX(int index) const { return (pageSize.x + pageSpace.x) * static_cast<float>(index); }

void PageSwitchView::ShowPage(int index) {
  const int n = pageCount();
  // A pager without pages has nothing to show (and no range to clamp into).
  curIndex = n > 0 ? std::clamp(index, 0, n - 1) : 0;
  GameUtils::SafeKillTween(tween, false);
  // Cleared here rather than left to the killed slide's completion; while it is set, ShowNext and
  // ShowPrev do nothing.
  isTweening = false;
  UpdatePages();
  UpdatePageSwitchItems();
  if (n > 0) {
    if (PageView* page = pages[static_cast<std::size_t>(curIndex)].Get()) page->PlayAnim();
  }
  if (engine::RectTransform* c = content.Get()) {
    engine::Vector3 p = c->localPosition();
    c->SetLocalPosition({-PageX(curIndex), p.y, p.z});
  }
  UpdatePageText();
}

void PageSwitchView::ShowNext() {
  if (isTweening) return;
  // The inner max keeps the upper bound at 0 for an empty pager, as std::clamp needs bounds in
  // order. On the last page the clamp gives back curIndex, and the call ends without a slide.
  const int index = std::clamp(curIndex + 1, 0, std::max(0, pageCount() - 1));
  if (index == curIndex) return;
  curIndex = index;
  MoveToCurrentPos();
}

void PageSwitchView::ShowPrev() {
  if (isTweening) return;
  const int index = std::clamp(curIndex - 1, 0, std::max(0, pageCount() - 1));
  if (index == curIndex) return;
  curIndex = index;
  MoveToCurrentPos();
}

void PageSwitchView::MoveToCurrentPos() {
  isTweening = true;
  UpdatePages();
  UpdatePageSwitchItems();
  GameUtils::SafeKillTween(tween, false);
  if (engine::RectTransform* c = content.Get()) {
    engine::Ref<PageSwitchView> self(this);
    tween = engine::Tweens::LocalMoveX(c, -PageX(curIndex), 0.3f).OnComplete([self] {
      PageSwitchView* view = self.Get();
      if (!view) return;
      // The page list is public and may have shrunk during the slide, so the index is checked
      // again before use.
      if (view->curIndex < view->pageCount()) {
        if (PageView* page = view->pages[static_cast<std::size_t>(view->curIndex)].Get()) page->PlayAnim();
      }
      view->isTweening = false;
    });
  } else {
    // Without content there is no slide to complete, and a flag left set would block every later
    // turn.
    isTweening = false;
  }
  // The number changes as the slide starts, together with the dots, not when it ends.
  UpdatePageText();
}

void PageSwitchView::UpdatePages() {
  for (auto& ref : pages) {
    if (PageView* page = ref.Get()) page->StopAnim();
  }
}

void PageSwitchView::UpdatePageSwitchItems() {
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (PageSwitchItem* item = items[static_cast<std::size_t>(i)].Get()) {
      item->SetState(i == curIndex ? PageSwitchItem::State::On : PageSwitchItem::State::Off);
    }
  }
  // A pager without dots leaves its arrows as they are.
  if (items.empty()) return;
  if (curIndex == 0) {
    HideArrow(leftBtn.Get());
    ShowArrow(rightBtn.Get());
  } else {
    ShowArrow(leftBtn.Get());
    if (curIndex == pageCount() - 1) {
      HideArrow(rightBtn.Get());
    } else {
      ShowArrow(rightBtn.Get());
    }
  }
}

void PageSwitchView::UpdatePageText() {
  if (engine::Text* text = pageText.Get()) {
    text->SetText(std::to_string(curIndex + 1) + "/" + std::to_string(pageCount()));
  }
}

bool PageSwitchView::LocalPoint(const engine::PointerEventData& eventData, engine::Vector2* out) const {
  engine::RectTransform* rt = rectTransfrom();
  return rt && engine::ScreenPointToLocalPointInRectangle(*rt, eventData.position, out);
}

void PageSwitchView::OnPointerDown(engine::PointerEventData& eventData) {
  // The latest press takes over the gesture; drags of an earlier pointer with another id are
  // ignored from here on.
  pointerId = eventData.pointerId;
  // If the point cannot be converted, the whole press is ignored, since there is no start to
  // measure from.
  isTouchValid = LocalPoint(eventData, &startPos);
}

// Nothing to reset: the next press sets the pointer, the start and the validity anew.
void PageSwitchView::OnPointerUp(engine::PointerEventData& eventData) {}

void PageSwitchView::OnDrag(engine::PointerEventData& eventData) {
  if (eventData.pointerId != pointerId || !isTouchValid) return;
  engine::Vector2 p;
  if (!LocalPoint(eventData, &p)) return;
  const float dx = p.x - startPos.x;
  // Distances are in the pager's local units: from 300 to 190 is -110, past the limit of 100, so
  // the next page comes. Exactly 100 does not turn yet.
  if (dx < -dragLimit) {
    // One press turns at most one page. The press is used up even if a running slide makes
    // ShowNext ignore the call.
    isTouchValid = false;
    ShowNext();
  } else if (dx > dragLimit) {
    isTouchValid = false;
    ShowPrev();
  }
}
