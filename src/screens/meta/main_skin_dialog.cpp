/*
 * Shows the backgrounds in a recycled list, three to a row, and marks the one in use. InitLoopList
 * turns the tables and the player's record into itemDatas, and the list then calls
 * OnGetItemByIndex to fill each row. Thumbnails load in the background, keyed by a cell's place in
 * itemDatas; a finished load refreshes its row, which fills it again from the cache. A tap on a
 * usable cell only asks for the display dialog, while the mark moves when RefreshUsedSkin arrives.
 */
#include "screens/meta/main_skin_dialog.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <map>

#include "core/bi_events.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "data/tables/table_manager.h"
#include "engine/game_object.h"
#include "engine/render/image_codec.h"
#include "engine/storage.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

// ---- SkinItemView ----

void SkinItemView::SetData(int r, int c, const SkinItemData& d, std::shared_ptr<engine::Sprite> sprite,
                           ISkinSelectListener* l) {
  // Rows are recycled, so a cell may still hold another skin's values; the state set here has to
  // be replaced in full on each call.
  row = r;
  col = c;
  data = d;
  listener = l;
  const LocalizationManager* texts = LocalizationManager::Instance();
  const std::string name = texts->Translate(d.name);
  if (nameText) nameText->SetText(name);
  if (lockedNameText) lockedNameText->SetText(name);
  if (lockedGo) lockedGo->SetActive(!d.canUsed);
  if (unlockGo) unlockGo->SetActive(d.canUsed);
  if (button) button->SetInteractable(d.canUsed);
  if (skinImage) skinImage->SetSprite(std::move(sprite));
  // A background no level grants cannot be earned yet: say so, not "clear 0 levels".
  if (conditionText) {
    conditionText->SetText(d.condition > 0 ? texts->TranslateFormat("TID_UI_BG_UNLOCK_DES", {d.condition})
                                           : texts->Translate("TID_UI_BG_NOT_EARNABLE"));
  }
}

// Reads data.condition, so SetData must have run first for this cell. With 40 levels needed, 30
// passed fills 0.75 of the bar and 50 passed is clamped to 1.
void SkinItemView::SetProgress(bool show, int totalPassedLevel) {
  if (!progressBarGo) return;
  progressBarGo->SetActive(show);
  if (!show || !progressBarFg) return;
  // A background no level grants has nothing to fill towards: its bar stays empty.
  progressBarFg->SetFillAmount(
      data.condition > 0
          ? std::clamp(static_cast<float>(totalPassedLevel) / static_cast<float>(data.condition), 0.0f, 1.0f)
          : 0.0f);
}

void SkinItemView::Select() {
  if (selectGo) selectGo->SetActive(true);
}
void SkinItemView::UnSelect() {
  if (selectGo) selectGo->SetActive(false);
}

// Returns the delay it was given, not the animation's length; the dialog uses the largest one to
// time the return of touch.
float SkinItemView::PlayEnterAnim(float delay) {
  // Scale 0 hides the cell until its turn comes.
  if (rootGo) rootGo->transform()->SetLocalScale({0, 0, 1});
  // The call belongs to the dialog: the list re-provides (and may recycle) rows while they open, and
  // a call owned by the cell would end with it, leaving the cell at scale 0.
  engine::Component* owner = dynamic_cast<engine::Component*>(listener);
  // Without a listener that is also a component, the cell itself has to own the call.
  if (!owner) owner = this;
  // A recycled cell may still have a call pending. It is stopped through the owner that started
  // it, which need not be the present one.
  if (engine::Component* previous = delayOwner.Get()) MonoBehaviourExt::SafeKillCoroutine(previous, delayCoroutine);
  delayOwner = owner;
  // The callback holds a reference to the root rather than the cell, and checks it again when it
  // fires, since the object may be gone by then.
  engine::Ref<engine::GameObject> root(rootGo.Get());
  delayCoroutine = MonoBehaviourExt::Delay(owner, delay, [root] {
    if (engine::GameObject* r = root.Get()) {
      // A result of 0 or less is taken as no animation playing. Nothing else here would undo the
      // zero scale, so it is set back by hand.
      if (GameUtils::PlayAnimWithSuffix(r, "-open") <= 0.0f) r->transform()->SetLocalScale({1, 1, 1});
    }
  });
  return delay;
}

void SkinItemView::OnButtonClick() {
  // Backs up the button's interactable flag, so a direct call on a locked cell does nothing
  // either.
  if (!data.canUsed) return;
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("click", 1.0f);
  if (listener) listener->OnSelect(this);
}

void SkinRowItemView::Init() {
  for (auto& cell : itemList) {
    if (cell) cell->Init();
  }
}

// ---- MainSkinDialog ----

void MainSkinDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::SwitchToMainSkinDialog*>(&request)) Init();
}

// The order matters: filling rows needs the loader, and the enter animation walks the rows the
// list already shows. The used mark comes last because it refreshes a row of that list.
void MainSkinDialog::Init() {
  InitTopBar();
  InitLoader();
  InitLoopList();
  PlayEnterAnim();
  RrefreshUsedSkin();
  GetEventComp()->Listen<UIEvents::RefreshUsedSkin>([this](const UIEvents::RefreshUsedSkin&) { RrefreshUsedSkin(); });
}

void MainSkinDialog::InitTopBar() {
  CommonTopLayer::SwitchState(DialogName(), TopFlags::SHOP_SHOW | TopFlags::SETTING_BTN_SHOW);
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>([this](const TopButtonEvents::SettingButtonClick& e) {
    // The click event names the dialog it is meant for, so clicks tagged for another page are
    // ignored.
    if (e.tag != DialogName()) return;
    GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::SETTING));
    GetEventComp()->Send(std::make_unique<SceneEvents::OpenSettingDialog>());
  });
}

void MainSkinDialog::InitLoader() {
  if (MainSkinView* v = View()) loader.SetDefaultRes(v->defaultSkinSprite);
  loader.SetLoadingFunc([this](const int& index) { return DoLoading(index); });
  loader.SetLoadingCallback([this](const int& index) { OnLoadingComplete(index); });
  loader.Start(this);
}

// A null result means there is nothing to load: the index is out of range, the table has no such
// background, or the file is absent.
std::shared_ptr<engine::AsyncLoad<std::shared_ptr<engine::Sprite>>> MainSkinDialog::DoLoading(int index) {
  if (index < 0 || index >= static_cast<int>(itemDatas.size())) return nullptr;
  auto row = TableManager::Instance().GetBackgroundByID(itemDatas[static_cast<std::size_t>(index)].id);
  if (!row) return nullptr;
  // The art build writes every background's thumbnail; a missing one keeps the placeholder.
  const auto path = engine::Storage::StreamingAssetsPath() / "Textures" / "Thumbs" / (row->Resource() + ".png");
  if (!std::filesystem::exists(path)) return nullptr;
  return engine::ImageCodec::LoadSpriteAsync(path.string());
}

// Turns a cell index into its row: cell 7 is in row 7 / 3 = 2. The refresh runs OnGetItemByIndex
// again, which now finds the sprite in the cache.
void MainSkinDialog::OnLoadingComplete(int index) {
  if (MainSkinView* v = View(); v && v->listView) v->listView->RefreshItemByItemIndex(index / skinItemCountPerRow);
}

void MainSkinDialog::InitLoopList() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  UserData& data = runtime->GetUserData();
  totalPassedLevel = data.GetTotalPassedLevel();
  TableManager& tables = TableManager::Instance();
  std::set<int> free;
  for (const auto& row : tables.GetFreeBg().entries()) free.insert(row->LandscapeId());
  const auto& owned = data.GetSkinRecord().GetOwnedSkins();
  std::map<int, int> condition;
  // If two entries grant the same background, the later one's level count wins.
  for (const auto& row : tables.GetLevelBgReward().entries()) condition[row->LandscapeId()] = row->TotalLevelCount();
  itemDatas.clear();
  bool allUsableSoFar = true;
  for (const auto& row : tables.GetBackground().entries()) {
    SkinItemData d;
    d.id = row->Id();
    // One of three grounds is enough: free in the table, owned by the player, or the debug switch
    // that opens them all.
    d.canUsed =
        free.count(d.id) || std::find(owned.begin(), owned.end(), d.id) != owned.end() || ProjectConfig::DEBUG_SKIN;
    d.name = row->LandscapeName();
    // True for one skin at most. For usable, locked, usable, locked, the second gets it;
    // allUsableSoFar then stays false, so the fourth does not.
    d.firstUnlock = !d.canUsed && allUsableSoFar;
    allUsableSoFar = allUsableSoFar && d.canUsed;
    auto c = condition.find(d.id);
    d.condition = c == condition.end() ? 0 : c->second;
    itemDatas.push_back(d);
  }
  skinItemTotalCount = static_cast<int>(itemDatas.size());
  // Rounds up so a part-filled last row counts: 7 skins give (7 + 2) / 3 = 3 rows, and 6 give 8 /
  // 3 = 2.
  skinRowItemTotalCount = (skinItemTotalCount + skinItemCountPerRow - 1) / skinItemCountPerRow;
  if (MainSkinView* v = View(); v && v->listView) {
    v->listView->Init(skinRowItemTotalCount,
                      [this](engine::ListView& list, int index) { return OnGetItemByIndex(list, index); });
  }
}

engine::ListViewItem* MainSkinDialog::OnGetItemByIndex(engine::ListView& listView, int index) {
  if (index < 0) return nullptr;
  engine::ListViewItem* item = listView.NewItem(ROW_TEMPLATE);
  if (!item) return nullptr;
  auto* rowView = item->gameObject()->GetComponent<SkinRowItemView>();
  if (!rowView) return item;
  // The flag stays on the list item, so a reused row is not initialised twice.
  if (!item->initialized) {
    rowView->Init();
    item->initialized = true;
  }
  for (int col = 0; col < skinItemCountPerRow; ++col) {
    SkinItemView* cell = rowView->itemList[static_cast<std::size_t>(col)].Get();
    if (!cell) continue;
    const int cellIndex = index * skinItemCountPerRow + col;
    // With 7 skins, the last row holds index 6 and hides the cells for 7 and 8.
    if (cellIndex >= skinItemTotalCount) {
      cell->gameObject()->SetActive(false);
      continue;
    }
    // A reused row may have had this cell hidden as a spare, so it is switched on again.
    cell->gameObject()->SetActive(true);
    const SkinItemData& d = itemDatas[static_cast<std::size_t>(cellIndex)];
    // Locked cells get no sprite and never ask the loader. The key is the cell's index, the same
    // one DoLoading and OnLoadingComplete receive.
    cell->SetData(index, col, d, d.canUsed ? loader.GetResFromCacheOrDefault(cellIndex) : nullptr, this);
    cell->SetProgress(d.firstUnlock, totalPassedLevel);
    // The mark is worked out again on each fill, so a row that scrolls back in shows it correctly.
    // The starting value of -1 matches no cell.
    if (index == lastSelectRowIndex && col == lastSelectColIndex) {
      cell->Select();
    } else {
      cell->UnSelect();
    }
  }
  return item;
}

void MainSkinDialog::PlayEnterAnim() {
  MainSkinView* v = View();
  if (!v || !v->listView) return;
  // Touch stays off while the cells open; the delayed call at the end is what turns it back on.
  SetTouchEnabled(false);
  float longest = 0.0f;
  for (engine::ListViewItem* item : v->listView->shownItems()) {
    const int rowIndex = item->itemIndex();
    // Only the first four rows take part, which also bounds how long touch is off.
    if (rowIndex < 0 || rowIndex > 3) continue;
    auto* rowView = item->gameObject()->GetComponent<SkinRowItemView>();
    if (!rowView) continue;
    for (int i = 0; i < skinItemCountPerRow; ++i) {
      if (SkinItemView* cell = rowView->itemList[static_cast<std::size_t>(i)].Get()) {
        // Cells open in a wave, by row and by column: the first waits 0.25, and row 3, column 2
        // waits 0.15 + 0.25 + 0.10 = 0.5.
        longest = std::max(longest, cell->PlayEnterAnim(rowIndex * 0.05f + 0.25f + i * 0.05f));
      }
    }
  }
  // This fires when the last cell starts to open, not when it has finished. With no cells to
  // animate the delay is 0, so touch still comes back.
  MonoBehaviourExt::Delay(this, longest, [this] { SetTouchEnabled(true); });
}

void MainSkinDialog::RrefreshUsedSkin() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  MainSkinView* v = View();
  if (!runtime || !v || !v->listView) return;
  const int used = runtime->GetUserData().GetSkinRecord().GetUsedSkin();
  const auto& rows = TableManager::Instance().GetBackground().entries();
  // Holds the used skin's position in the background table, not its id. InitLoopList adds one cell
  // per table entry in the same order, so position 7 means row 2, column 1. It stays -1 when the
  // id is not found, and then no cell is marked.
  int place = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[static_cast<std::size_t>(i)]->Id() == used) place = i;
  }
  const int newRow = place < 0 ? -1 : place / skinItemCountPerRow;
  const int newCol = place < 0 ? -1 : place % skinItemCountPerRow;
  if (lastSelectRowIndex >= 0) {
    // An old row that is not on screen needs no clearing, as its mark is set afresh when it is
    // next filled.
    if (engine::ListViewItem* item = v->listView->GetShownItem(lastSelectRowIndex)) {
      if (auto* rowView = item->gameObject()->GetComponent<SkinRowItemView>()) {
        if (lastSelectColIndex >= 0 && lastSelectColIndex < skinItemCountPerRow) {
          if (SkinItemView* cell = rowView->itemList[static_cast<std::size_t>(lastSelectColIndex)].Get())
            cell->UnSelect();
        }
      }
    }
  }
  // Stored before the refresh below, because OnGetItemByIndex compares against these two fields to
  // place the mark.
  lastSelectRowIndex = newRow;
  lastSelectColIndex = newCol;
  if (newRow >= 0 && newCol >= 0) v->listView->RefreshItemByItemIndex(newRow);
}

// Leaves the mark where it is: opening a skin does not put it in use.
void MainSkinDialog::OnSelect(SkinItemView* itemView) {
  if (!itemView) return;
  GetEventComp()->Send(SceneEvents::OpenMainSkinDisplayDialog::Create(itemView->GetData().id));
}
