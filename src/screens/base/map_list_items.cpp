/*
 * Fills and animates the rows of a level map that opens chapter by chapter. The owner hands each
 * item a listener, its data and two progress numbers, the highest open level and the highest
 * cleared one, and sections and chapters choose a passed, open or locked look from them. Taps play
 * a click and go to the listener; the items do not change the selection themselves. A chapter
 * needs its data first and SetSelected afterwards, since that call sets its height and wires its
 * header. Its height changes share one tween handle, so a new resize replaces the one in progress.
 */
#include "screens/base/map_list_items.h"

#include <string>

#include "data/base_puzzle_data.h"
#include "data/puzzle_manager.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void Click() {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("click");
}

// An item can be filled more than once, so the old listeners go first; otherwise one tap would run
// the handler twice. This also turns the button back on, so the locked paths must return before
// reaching it.
void Rewire(engine::Button* button, engine::Object* owner, std::function<void()> onClick) {
  if (!button) return;
  button->SetInteractable(true);
  button->onClick().RemoveAllListeners();
  button->onClick().AddListener(owner, std::move(onClick));
}

}  // namespace

// ---- MapLevelItem ----

void MapLevelItem::SetLevel(IMapListener* mapListener, int value, int maxLevel, int maxClearLevel) {
  listener = mapListener;
  level = value;
  // The level equal to maxLevel is open: with maxLevel 12, level 12 can be tapped and level 13 is
  // locked.
  if (level > maxLevel) {
    if (levelText) levelText->SetText(std::to_string(level));
    Show(lockGo, true);
    if (button) button->SetInteractable(false);
    return;
  }
  // A level the bundle lacks shows its number alone; the sentence stands as stored, on one line.
  const StackBinaryLevelData* record = nullptr;
  if (PuzzleManager* puzzles = PuzzleManager::InstanceIfExists())
    record = puzzles->GetBinaryLevelData(PuzzleType::MainStack, level);
  if (levelText) levelText->SetText(std::to_string(level) + (record ? " " + record->sentence : std::string()));
  Show(lockGo, false);
  Rewire(button.Get(), this, [this] { OnButtonClick(); });
}

void MapLevelItem::OnButtonClick() {
  Click();
  if (listener) listener->OnSelectLevel(this);
}

// ---- MapSectionItem ----

void MapSectionItem::SetSectionData(IMapListener* mapListener, MapChapterItem* chapter,
                                    std::shared_ptr<const SectionData> data, int maxLevel, int maxClearLevel) {
  listener = mapListener;
  chapterItem = chapter;
  sectionData = std::move(data);
  if (!sectionData) return;
  // Passed is tested first, then locked, and whatever remains is open. For a section of levels 11
  // to 20, maxClearLevel 20 gives passed, maxLevel 10 gives locked, and maxLevel 11 with
  // maxClearLevel 10 gives open.
  if (maxClearLevel >= sectionData->endLevel) {
    ShowPassedState();
  } else if (maxLevel < sectionData->beginLevel) {
    ShowLockedState();
    if (button) button->SetInteractable(false);
    return;
  } else {
    ShowUnlockState();
  }
  Rewire(button.Get(), this, [this] { OnButtonClick(); });
}

void MapSectionItem::ShowPassedState() {
  Show(unlockStateGo, true);
  Show(lockStateGo, false);
  Show(iconOnGo, true);
  Show(iconOffGo, false);
}

void MapSectionItem::ShowUnlockState() {
  Show(unlockStateGo, true);
  Show(lockStateGo, false);
  Show(iconOnGo, false);
  Show(iconOffGo, true);
}

void MapSectionItem::ShowLockedState() {
  Show(unlockStateGo, false);
  Show(lockStateGo, true);
  Show(lockGo, true);
}

void MapSectionItem::SetSelectedState(bool selected) { Show(selectedGo, selected); }

void MapSectionItem::OnButtonClick() {
  Click();
  if (listener) listener->OnSelectSection(chapterItem.Get(), this);
}

// ---- MapChapterItem ----

void MapChapterItem::SetChapterData(IMapListener* mapListener, std::shared_ptr<const ChapterData> data, int max,
                                    int maxClear) {
  listener = mapListener;
  chapterData = std::move(data);
  maxLevel = max;
  maxClearLevel = maxClear;
  if (!chapterData) return;
  if (nameText) nameText->SetText("CHAPTER " + std::to_string(chapterData->id));
  if (rangeText) {
    rangeText->SetText(std::to_string(chapterData->GetLevelBegin()) + " - " +
                       std::to_string(chapterData->GetLevelEnd()));
  }
  if (maxClearLevel >= chapterData->GetLevelEnd()) {
    ShowPassedState();
  } else if (maxLevel < chapterData->GetLevelBegin()) {
    ShowLockedState();
  } else {
    ShowUnlockState();
  }
}

void MapChapterItem::ShowPassedState() {
  Show(passedGo, true);
  Show(lockGo, false);
  if (button) button->gameObject()->SetActive(true);
}

void MapChapterItem::ShowUnlockState() {
  Show(passedGo, false);
  Show(lockGo, false);
  if (button) button->gameObject()->SetActive(true);
}

// A locked chapter loses its whole header button, not just its response to taps, so it cannot ask
// the listener to be opened.
void MapChapterItem::ShowLockedState() {
  Show(passedGo, false);
  Show(lockGo, true);
  if (button) button->gameObject()->SetActive(false);
}

// Shows what must be visible during the resize at once and leaves the rest to the completion
// callback. The mask is on only while the height animates, to clip contents taller than the row.
// Each branch ends by setting the full final state, so switching direction halfway, which drops
// the earlier callback, still ends correctly.
void MapChapterItem::SetSelected(bool selected, bool immediately) {
  if (mask) mask->SetEnabled(!immediately);
  engine::Ref<MapChapterItem> self(this);
  if (selected) {
    Show(bg1, true);
    Show(bg2, true);
    Show(sectionRootGo, true);
    Show(levelsRootGo, true);
    ResizeTo(EXPANDED_HEIGHT, immediately, [self] {
      MapChapterItem* item = self.Get();
      if (!item) return;
      Show(item->bg1, true);
      Show(item->bg2, false);
      if (item->mask) item->mask->SetEnabled(false);
    });
  } else {
    Show(bg2, true);
    // The sections and levels stay up until the row has reached its collapsed height; hiding them
    // sooner would leave an empty row shrinking.
    ResizeTo(COLLAPSED_HEIGHT, immediately, [self] {
      MapChapterItem* item = self.Get();
      if (!item) return;
      Show(item->sectionRootGo, false);
      Show(item->levelsRootGo, false);
      Show(item->bg1, false);
      Show(item->bg2, true);
      if (item->mask) item->mask->SetEnabled(false);
    });
  }
  WireHeader();
}

void MapChapterItem::WireHeader() {
  Rewire(button.Get(), this, [this] { OnButtonClick(); });
}

void MapChapterItem::SetHeight(float value) {
  if (auto* rt = rectTransfrom()) rt->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, value);
}

// The immediate path sets the height, reports it once with last false and runs onComplete before
// returning. The animated path reports every update with last false, then once with last true when
// it finishes. Killing the old tween with false stops it without running its onComplete.
void MapChapterItem::ResizeTo(float target, bool immediately, std::function<void()> onComplete) {
  if (immediately) {
    heightTween.Kill(false);
    SetHeight(target);
    if (listener) listener->OnItemSizeChanged(this, false);
    if (onComplete) onComplete();
    return;
  }
  heightTween.Kill(false);
  // Starts from the height the row really has, because the immediate path changes the rect but not
  // this field. Without the read, a row set straight to 818 would collapse from an old value.
  if (auto* rt = rectTransfrom()) height = rt->rect().height;
  engine::Ref<MapChapterItem> self(this);
  heightTween = engine::Tweens::Float(
                    this, [self] { return self ? self->height : 0.0f; },
                    [self](float v) {
                      if (MapChapterItem* item = self.Get()) {
                        item->height = v;
                        item->SetHeight(v);
                      }
                    },
                    target, RESIZE_DURATION)
                    .SetEase(engine::Ease::OutSine)
                    .OnUpdate([self] {
                      if (MapChapterItem* item = self.Get(); item && item->listener)
                        item->listener->OnItemSizeChanged(item, false);
                    })
                    .OnComplete([self, onComplete = std::move(onComplete)] {
                      MapChapterItem* item = self.Get();
                      if (!item) return;
                      // Cleared before the listener and onComplete run, so either may start
                      // another resize without this line wiping the new handle.
                      item->heightTween = {};
                      if (item->listener) item->listener->OnItemSizeChanged(item, true);
                      if (onComplete) onComplete();
                    });
}

void MapChapterItem::SetSelectedSection(int index, int max, int maxClear) {
  if (!chapterData || index < 0 || index >= static_cast<int>(chapterData->sectionDatas.size())) return;
  const std::shared_ptr<SectionData>& section = chapterData->sectionDatas[index];
  if (!section) return;
  // Slots map to levels in order from beginLevel, and the spare ones are hidden. For levels 21 to
  // 28, slots 0 to 7 show 21 to 28 and slots 8 and 9 go dark; they are switched on again when a
  // longer section is chosen.
  for (int j = 0; j < LEVEL_SLOTS; ++j) {
    MapLevelItem* slot = levelItems[j].Get();
    if (!slot) continue;
    const int level = section->beginLevel + j;
    if (level > section->endLevel) {
      slot->gameObject()->SetActive(false);
      continue;
    }
    slot->gameObject()->SetActive(true);
    slot->SetLevel(listener, level, max, maxClear);
  }
}

void MapChapterItem::OnButtonClick() {
  Click();
  if (listener) listener->OnSelectChapter(this);
}

void MapChapterItem::OnDestroy() {
  heightTween.Kill(false);
  ComponentBase::OnDestroy();
}
