#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/async_loader.h"
#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "core/mono_behaviour_base.h"
#include "engine/object.h"
#include "engine/task.h"

namespace engine {
class Button;
class GameObject;
class Image;
class ListView;
class ListViewItem;
class Sprite;
class Text;
}  // namespace engine

// One background as the skins tab shows it.
struct SkinItemData {
  int id = 0;
  bool canUsed = false;
  // Text code of the background's name.
  std::string name;
  // Cleared levels needed; 0 when the background is not a level reward.
  int condition = 0;
  // The first locked background in table order.
  bool firstUnlock = false;
};

class SkinItemView;

class ISkinSelectListener {
 public:
  virtual ~ISkinSelectListener() = default;
  virtual void OnSelect(SkinItemView* item) = 0;
};

// One cell: a usable skin's thumbnail and name, or a locked one's unlock condition, with a progress
// bar on the first locked skin. Only a usable cell reacts to a tap.
class SkinItemView : public MonoBehaviourBase {
 public:
  engine::Ref<engine::Image> skinImage;
  engine::Ref<engine::GameObject> selectGo;
  engine::Ref<engine::GameObject> rootGo;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> lockedGo;
  engine::Ref<engine::GameObject> unlockGo;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> lockedNameText;
  engine::Ref<engine::Text> conditionText;
  engine::Ref<engine::GameObject> progressBarGo;
  engine::Ref<engine::Image> progressBarFg;

  void Init() {}
  void SetData(int row, int col, const SkinItemData& data, std::shared_ptr<engine::Sprite> sprite,
               ISkinSelectListener* listener);
  void SetProgress(bool show, int totalPassedLevel);
  void Select();
  void UnSelect();
  float PlayEnterAnim(float delay);
  void OnButtonClick();
  const SkinItemData& GetData() const { return data; }
  int GetRow() const { return row; }
  int GetCol() const { return col; }

 private:
  int row = -1;
  int col = -1;
  SkinItemData data;
  engine::TaskHandle delayCoroutine;
  engine::Ref<engine::Component> delayOwner;
  ISkinSelectListener* listener = nullptr;  // the dialog that owns the list this cell is in
};

class SkinRowItemView : public MonoBehaviourBase {
 public:
  std::array<engine::Ref<SkinItemView>, 3> itemList;
  void Init();
};

class MainSkinView : public DialogViewBase {
 public:
  std::shared_ptr<engine::Sprite> defaultSkinSprite;
  engine::Ref<engine::ListView> listView;
};

// The Skin tab: every background as a cell, three to a row, built from the tables and the player's
// skin record each time the tab is pushed; the in-use mark follows the record's changes.
class MainSkinDialog : public GameViewDialogBase<MainSkinView>, public ISkinSelectListener {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Skin_Dialog";
  static constexpr const char* ROW_TEMPLATE = "SkinRowItem";
  static constexpr int skinItemCountPerRow = 3;

  void OnSceneRouted(const GameEvent& request) override;
  void Init();
  void InitTopBar();
  void InitLoader();
  void InitLoopList();
  void PlayEnterAnim();
  void RrefreshUsedSkin();
  std::shared_ptr<engine::AsyncLoad<std::shared_ptr<engine::Sprite>>> DoLoading(int index);
  void OnLoadingComplete(int index);
  engine::ListViewItem* OnGetItemByIndex(engine::ListView& listView, int index);
  void OnSelect(SkinItemView* itemView) override;
  void DefaultSelect(int row, int col) {
    lastSelectRowIndex = row;
    lastSelectColIndex = col;
  }
  void OnDialogDestroy() override { loader.Stop(); }

  const std::vector<SkinItemData>& ItemDatas() const { return itemDatas; }
  int RowCount() const { return skinRowItemTotalCount; }

 private:
  int skinRowItemTotalCount = 0;
  int skinItemTotalCount = 0;
  std::vector<SkinItemData> itemDatas;
  AsyncLoader<int, std::shared_ptr<engine::Sprite>> loader;
  int lastSelectRowIndex = -1;
  int lastSelectColIndex = -1;
  int totalPassedLevel = 0;
};
