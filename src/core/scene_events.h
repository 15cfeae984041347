#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event_base.h"
#include "core/shift_dir.h"
#include "engine/math.h"

// Defined with the puzzle data (data/base_puzzle_data.h): MainStack 0, MainCross 1, MainConnect 2, MainSpell 3.
enum class PuzzleType;

// What the dictionary dialog shows: one word or a list. The dialog names it DictonaryDialog::DictionaryType.
enum class DictionaryType { One = 0, Multi = 1 };

// Requests for screens, all heard by scene routing, which pushes or switches to the named dialog. A screen
// sends one of these and never pushes another screen's dialog itself. The requests that carry player-data
// types (the social-login and order-delivery dialogs) are in data/player_scene_events.h.
//
// Every Create takes the class's pooled instance and assigns every field, in the order declared.

namespace SceneEvents {

// To the hall tab; `fade` closes the old screens with their close clip.
class SwitchToGameHallDialog : public GameEventBase<SwitchToGameHallDialog> {
 public:
  ShiftDir shiftDir{};
  bool fade = false;

  static std::unique_ptr<SwitchToGameHallDialog> Create(ShiftDir shiftDir, bool fade) {
    auto e = GameEventBase::Create();
    e->shiftDir = shiftDir;
    e->fade = fade;
    return e;
  }
};

class SwitchToMainSkinDialog : public GameEventBase<SwitchToMainSkinDialog> {
 public:
  ShiftDir shiftDir{};

  static std::unique_ptr<SwitchToMainSkinDialog> Create(ShiftDir shiftDir) {
    auto e = GameEventBase::Create();
    e->shiftDir = shiftDir;
    return e;
  }
};

class SwitchToMainShopDialog : public GameEventBase<SwitchToMainShopDialog> {
 public:
  ShiftDir shiftDir{};

  static std::unique_ptr<SwitchToMainShopDialog> Create(ShiftDir shiftDir) {
    auto e = GameEventBase::Create();
    e->shiftDir = shiftDir;
    return e;
  }
};

class SwitchToMainInfoDialog : public GameEventBase<SwitchToMainInfoDialog> {
 public:
  ShiftDir shiftDir{};

  static std::unique_ptr<SwitchToMainInfoDialog> Create(ShiftDir shiftDir) {
    auto e = GameEventBase::Create();
    e->shiftDir = shiftDir;
    return e;
  }
};

// `themeColor` and `squareColorIndex`: the theme colour and block-colour index of the background chosen for
// the level.
class SwitchToPuzzleDialog : public GameEventBase<SwitchToPuzzleDialog> {
 public:
  PuzzleType puzzleType{};
  int level = 0;
  engine::Color themeColor;
  int squareColorIndex = 0;

  static std::unique_ptr<SwitchToPuzzleDialog> Create(PuzzleType puzzleType, int level, engine::Color themeColor,
                                                      int squareColorIndex) {
    auto e = GameEventBase::Create();
    e->puzzleType = puzzleType;
    e->level = level;
    e->themeColor = themeColor;
    e->squareColorIndex = squareColorIndex;
    return e;
  }
};

// `level`: the level the map is opened from.
class SwitchToMapDialog : public GameEventBase<SwitchToMapDialog> {
 public:
  PuzzleType puzzleType{};
  int level = 0;

  static std::unique_ptr<SwitchToMapDialog> Create(PuzzleType puzzleType, int level) {
    auto e = GameEventBase::Create();
    e->puzzleType = puzzleType;
    e->level = level;
    return e;
  }
};

// The level-clear screen; `firstPass`: cleared for the first time; `combo`: the combo count reached.
class SwitchToSettlementDialog : public GameEventBase<SwitchToSettlementDialog> {
 public:
  PuzzleType puzzleType{};
  int level = 0;
  bool firstPass = false;
  int combo = 0;

  static std::unique_ptr<SwitchToSettlementDialog> Create(PuzzleType puzzleType, int level, bool firstPass, int combo) {
    auto e = GameEventBase::Create();
    e->puzzleType = puzzleType;
    e->level = level;
    e->firstPass = firstPass;
    e->combo = combo;
    return e;
  }
};

class OpenSettingDialog : public GameEventBase<OpenSettingDialog> {
 public:
};

class OpenGameMenuDialog : public GameEventBase<OpenGameMenuDialog> {
 public:
  PuzzleType puzzleType{};
  int level = 0;

  static std::unique_ptr<OpenGameMenuDialog> Create(PuzzleType puzzleType, int level) {
    auto e = GameEventBase::Create();
    e->puzzleType = puzzleType;
    e->level = level;
    return e;
  }
};

class OpenMainSkinDisplayDialog : public GameEventBase<OpenMainSkinDisplayDialog> {
 public:
  int skinId = 0;

  static std::unique_ptr<OpenMainSkinDisplayDialog> Create(int skinId) {
    auto e = GameEventBase::Create();
    e->skinId = skinId;
    return e;
  }
};

class OpenRateUsDialog : public GameEventBase<OpenRateUsDialog> {
 public:
};

class OpenRewardedAdToCoinDialog : public GameEventBase<OpenRewardedAdToCoinDialog> {
 public:
};

// `from`: where the offer was opened ("game_energy_view" from the energy display).
class OpenRewardedAdToEnergyDialog : public GameEventBase<OpenRewardedAdToEnergyDialog> {
 public:
  std::string from;
  std::function<void()> onWaitEnergyAnim;
  std::function<void()> onGetEnergy;

  static std::unique_ptr<OpenRewardedAdToEnergyDialog> Create(std::string from, std::function<void()> onWaitEnergyAnim,
                                                              std::function<void()> onGetEnergy) {
    auto e = GameEventBase::Create();
    e->from = std::move(from);
    e->onWaitEnergyAnim = std::move(onWaitEnergyAnim);
    e->onGetEnergy = std::move(onGetEnergy);
    return e;
  }
};

class OpenRewardedAdSuccessDialog : public GameEventBase<OpenRewardedAdSuccessDialog> {
 public:
  int coinNum = 0;
  std::function<void()> onCollect;

  static std::unique_ptr<OpenRewardedAdSuccessDialog> Create(int coinNum, std::function<void()> onCollect) {
    auto e = GameEventBase::Create();
    e->coinNum = coinNum;
    e->onCollect = std::move(onCollect);
    return e;
  }
};

class OpenHowToPlayDialog : public GameEventBase<OpenHowToPlayDialog> {
 public:
  PuzzleType puzzleType{};

  static std::unique_ptr<OpenHowToPlayDialog> Create(PuzzleType puzzleType) {
    auto e = GameEventBase::Create();
    e->puzzleType = puzzleType;
    return e;
  }
};

// `buttonsState`: bit set of the dialog's buttons and icons (close 1, confirm 2, cancel 4, two social icons 8
// and 16); `confirm` and `cancel` are the button labels.
class OpenCommonMessageDialog : public GameEventBase<OpenCommonMessageDialog> {
 public:
  std::string title;
  std::string content;
  int buttonsState = 0;
  std::string confirm;
  std::function<void()> onConfirm;
  std::string cancel;
  std::function<void()> onCancel;
  std::function<void()> onClose;

  static std::unique_ptr<OpenCommonMessageDialog> Create(std::string title, std::string content, int buttonsState,
                                                         std::string confirm, std::function<void()> onConfirm,
                                                         std::string cancel, std::function<void()> onCancel,
                                                         std::function<void()> onClose) {
    auto e = GameEventBase::Create();
    e->title = std::move(title);
    e->content = std::move(content);
    e->buttonsState = buttonsState;
    e->confirm = std::move(confirm);
    e->onConfirm = std::move(onConfirm);
    e->cancel = std::move(cancel);
    e->onCancel = std::move(onCancel);
    e->onClose = std::move(onClose);
    return e;
  }
};

class OpenUserAgreementDialog : public GameEventBase<OpenUserAgreementDialog> {
 public:
  std::function<void()> onConfirm;

  static std::unique_ptr<OpenUserAgreementDialog> Create(std::function<void()> onConfirm) {
    auto e = GameEventBase::Create();
    e->onConfirm = std::move(onConfirm);
    return e;
  }
};

class OpenCommonRuleDialog : public GameEventBase<OpenCommonRuleDialog> {
 public:
  std::string title;
  std::string content;

  static std::unique_ptr<OpenCommonRuleDialog> Create(std::string title, std::string content) {
    auto e = GameEventBase::Create();
    e->title = std::move(title);
    e->content = std::move(content);
    return e;
  }
};

// `words`: the words to define.
class OpenDictionaryDialog : public GameEventBase<OpenDictionaryDialog> {
 public:
  std::vector<std::string> words;
  DictionaryType type{};

  static std::unique_ptr<OpenDictionaryDialog> Create(std::vector<std::string> words, DictionaryType type) {
    auto e = GameEventBase::Create();
    e->words = std::move(words);
    e->type = type;
    return e;
  }
};

// `extraFounds`: the extra words found, taken from the level's word -> count map in the map's order. The list
// is a copy: later changes to the map do not reach the event.
class OpenExtraWordDialog : public GameEventBase<OpenExtraWordDialog> {
 public:
  std::vector<std::string> extraFounds;

  static std::unique_ptr<OpenExtraWordDialog> Create(const std::map<std::string, int>& extraFound) {
    auto e = GameEventBase::Create();
    e->extraFounds.clear();
    e->extraFounds.reserve(extraFound.size());
    for (const auto& [word, count] : extraFound) e->extraFounds.push_back(word);
    return e;
  }
};

class OpenUserInfoDialog : public GameEventBase<OpenUserInfoDialog> {
 public:
};

class OpenProfilePhotoDialog : public GameEventBase<OpenProfilePhotoDialog> {
 public:
};

class OpenNickNameDialog : public GameEventBase<OpenNickNameDialog> {
 public:
};

class OpenDailyBonusDialog : public GameEventBase<OpenDailyBonusDialog> {
 public:
};

class OpenShopDialog : public GameEventBase<OpenShopDialog> {
 public:
};

class OpenCashPopupDialog : public GameEventBase<OpenCashPopupDialog> {
 public:
  std::function<void()> onClose;

  static std::unique_ptr<OpenCashPopupDialog> Create(std::function<void()> onClose) {
    auto e = GameEventBase::Create();
    e->onClose = std::move(onClose);
    return e;
  }
};

class OpenCashBalanceDialog : public GameEventBase<OpenCashBalanceDialog> {
 public:
};

class OpenCashRewardDialog : public GameEventBase<OpenCashRewardDialog> {
 public:
  std::function<void(bool)> onClose;

  static std::unique_ptr<OpenCashRewardDialog> Create(std::function<void(bool)> onClose) {
    auto e = GameEventBase::Create();
    e->onClose = std::move(onClose);
    return e;
  }
};

// `type`: the cash-out route, 0 PayPal, 1 gift card.
class OpenCashOutDialog : public GameEventBase<OpenCashOutDialog> {
 public:
  int type = 0;

  static std::unique_ptr<OpenCashOutDialog> Create(int type) {
    auto e = GameEventBase::Create();
    e->type = type;
    return e;
  }
};

// `amazonClick`: the gift-card route; `paypalClick`: the PayPal route.
class OpenPaypalCashTipsDialog : public GameEventBase<OpenPaypalCashTipsDialog> {
 public:
  std::function<void()> amazonClick;
  std::function<void()> paypalClick;

  static std::unique_ptr<OpenPaypalCashTipsDialog> Create(std::function<void()> amazonClick,
                                                          std::function<void()> paypalClick) {
    auto e = GameEventBase::Create();
    e->amazonClick = std::move(amazonClick);
    e->paypalClick = std::move(paypalClick);
    return e;
  }
};

class OpenTransactionRecordDialog : public GameEventBase<OpenTransactionRecordDialog> {
 public:
};

}  // namespace SceneEvents
