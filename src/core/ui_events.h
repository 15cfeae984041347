#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/game_event_base.h"
#include "engine/math.h"
#include "engine/ui/sprite.h"

// Defined with the reusable object pool (runtime/reusable_game_object_type.h).
enum class ReusableGameObjectType;

// Notices for the floating layers, displays and dialogs: the layers of the UI shell never read services
// directly but follow these. Every Create takes the pooled instance and assigns every field.

namespace UIEvents {

// Sent by the dialog stack around pushes and pops, with the dialog's template name.
class DialogWillPush : public GameEventBase<DialogWillPush> {
 public:
  std::string dialogName;

  static std::unique_ptr<DialogWillPush> Create(std::string dialogName) {
    auto e = GameEventBase::Create();
    e->dialogName = std::move(dialogName);
    return e;
  }
};

class DialogPushFinish : public GameEventBase<DialogPushFinish> {
 public:
  std::string dialogName;

  static std::unique_ptr<DialogPushFinish> Create(std::string dialogName) {
    auto e = GameEventBase::Create();
    e->dialogName = std::move(dialogName);
    return e;
  }
};

class DialogWillPop : public GameEventBase<DialogWillPop> {
 public:
  std::string dialogName;

  static std::unique_ptr<DialogWillPop> Create(std::string dialogName) {
    auto e = GameEventBase::Create();
    e->dialogName = std::move(dialogName);
    return e;
  }
};

class DialogPopFinish : public GameEventBase<DialogPopFinish> {
 public:
  std::string dialogName;

  static std::unique_ptr<DialogPopFinish> Create(std::string dialogName) {
    auto e = GameEventBase::Create();
    e->dialogName = std::move(dialogName);
    return e;
  }
};

class OnStoreOpen : public GameEventBase<OnStoreOpen> {
 public:
};

// `isShop`: sent from a shop screen (the prompt layer does not read it).
class ShowHintReceiver : public GameEventBase<ShowHintReceiver> {
 public:
  bool isShop = false;

  static std::unique_ptr<ShowHintReceiver> Create(bool isShop) {
    auto e = GameEventBase::Create();
    e->isShop = isShop;
    return e;
  }
};

// `type`: the pooled kind of the flying object; `from`: world position; `onFlyEnd` gets the index of the
// object that landed; `repeat`: the number of objects.
class PlayFlyHintAnim : public GameEventBase<PlayFlyHintAnim> {
 public:
  ReusableGameObjectType type{};
  std::shared_ptr<engine::Sprite> sprite;
  engine::Vector3 from;
  float flyTime = 0.0f;
  std::function<void(int)> onFlyEnd;
  std::function<void()> onComplete;
  int repeat = 0;

  static std::unique_ptr<PlayFlyHintAnim> Create(ReusableGameObjectType type, std::shared_ptr<engine::Sprite> sprite,
                                                 engine::Vector3 from, float flyTime, std::function<void(int)> onFlyEnd,
                                                 std::function<void()> onComplete, int repeat) {
    auto e = GameEventBase::Create();
    e->type = type;
    e->sprite = std::move(sprite);
    e->from = from;
    e->flyTime = flyTime;
    e->onFlyEnd = std::move(onFlyEnd);
    e->onComplete = std::move(onComplete);
    e->repeat = repeat;
    return e;
  }
};

class HideHintReceiver : public GameEventBase<HideHintReceiver> {
 public:
};

// `text`: the toast, already translated.
class ShowPromptText : public GameEventBase<ShowPromptText> {
 public:
  std::string text;

  static std::unique_ptr<ShowPromptText> Create(std::string text) {
    auto e = GameEventBase::Create();
    e->text = std::move(text);
    return e;
  }
};

// Create builds a new record for every event, so a listener that keeps the record is not affected by the next
// Create.
class ShowTaskCompletePrompt : public GameEventBase<ShowTaskCompletePrompt> {
 public:
  struct TaskPromptData {
    std::shared_ptr<engine::Sprite> icon;
    std::string text;
    int coin = 0;
  };

  std::shared_ptr<TaskPromptData> data;

  static std::unique_ptr<ShowTaskCompletePrompt> Create(std::shared_ptr<engine::Sprite> icon, std::string text,
                                                        int coin) {
    auto e = GameEventBase::Create();
    e->data = std::make_shared<TaskPromptData>(TaskPromptData{std::move(icon), std::move(text), coin});
    return e;
  }
};

// Positions are world positions; `delay` and `flyTime` are seconds.
class PlayFlyLetterCoinAnim : public GameEventBase<PlayFlyLetterCoinAnim> {
 public:
  engine::Vector3 fromPos;
  float fromScale = 0.0f;
  float toScale = 0.0f;
  float delay = 0.0f;
  float flyTime = 0.0f;
  std::function<void()> onCoinFlyEnd;

  static std::unique_ptr<PlayFlyLetterCoinAnim> Create(engine::Vector3 fromPos, float fromScale, float toScale,
                                                       float delay, float flyTime, std::function<void()> onCoinFlyEnd) {
    auto e = GameEventBase::Create();
    e->fromPos = fromPos;
    e->fromScale = fromScale;
    e->toScale = toScale;
    e->delay = delay;
    e->flyTime = flyTime;
    e->onCoinFlyEnd = std::move(onCoinFlyEnd);
    return e;
  }
};

// `num`: the amount shown in the tip; `onFlyEnd` gets the coin's index; `repeat`: the number of coins;
// `explode`: burst out before flying.
class PlayFlyCoinAnim : public GameEventBase<PlayFlyCoinAnim> {
 public:
  int num = 0;
  engine::Vector3 from;
  engine::Vector3 to;
  float flyTime = 0.0f;
  std::function<void(int)> onFlyEnd;
  std::function<void()> onComplete;
  int repeat = 0;
  bool explode = false;

  static std::unique_ptr<PlayFlyCoinAnim> Create(int num, engine::Vector3 from, engine::Vector3 to, float flyTime,
                                                 std::function<void(int)> onFlyEnd, std::function<void()> onComplete,
                                                 int repeat, bool explode) {
    auto e = GameEventBase::Create();
    e->num = num;
    e->from = from;
    e->to = to;
    e->flyTime = flyTime;
    e->onFlyEnd = std::move(onFlyEnd);
    e->onComplete = std::move(onComplete);
    e->repeat = repeat;
    e->explode = explode;
    return e;
  }
};

class PlayFlyEnergyAnim : public GameEventBase<PlayFlyEnergyAnim> {
 public:
  engine::Vector3 fromPos;
  engine::Vector3 toPos;
  float fromScale = 0.0f;
  float toScale = 0.0f;
  float delay = 0.0f;
  float flyTime = 0.0f;
  std::function<void()> onFlyEnd;

  static std::unique_ptr<PlayFlyEnergyAnim> Create(engine::Vector3 fromPos, engine::Vector3 toPos, float fromScale,
                                                   float toScale, float delay, float flyTime,
                                                   std::function<void()> onFlyEnd) {
    auto e = GameEventBase::Create();
    e->fromPos = fromPos;
    e->toPos = toPos;
    e->fromScale = fromScale;
    e->toScale = toScale;
    e->delay = delay;
    e->flyTime = flyTime;
    e->onFlyEnd = std::move(onFlyEnd);
    return e;
  }
};

// `value`: the coin balance to show; `isLast`: the last coin of a flight has landed.
class UpdateCoinUI : public GameEventBase<UpdateCoinUI> {
 public:
  enum class UpdateType { Immediately = 0, ZoomInOut = 1 };

  int value = 0;
  UpdateType type{};
  bool isLast = false;

  static std::unique_ptr<UpdateCoinUI> Create(int value, UpdateType type, bool isLast) {
    auto e = GameEventBase::Create();
    e->value = value;
    e->type = type;
    e->isLast = isLast;
    return e;
  }
};

class UpdateEnergyUI : public GameEventBase<UpdateEnergyUI> {
 public:
  enum class UpdateType { Immediately = 0, ZoomInOut = 1 };

  int value = 0;
  UpdateType type{};

  static std::unique_ptr<UpdateEnergyUI> Create(int value, UpdateType type) {
    auto e = GameEventBase::Create();
    e->value = value;
    e->type = type;
    return e;
  }
};

class UpdateLevelUI : public GameEventBase<UpdateLevelUI> {
 public:
  int level = 0;

  static std::unique_ptr<UpdateLevelUI> Create(int level) {
    auto e = GameEventBase::Create();
    e->level = level;
    return e;
  }
};

class UpdateBalanceUI : public GameEventBase<UpdateBalanceUI> {
 public:
};

class UpdateUIImmediately : public GameEventBase<UpdateUIImmediately> {
 public:
};

// `count`: the boosters of that hint.
class UpdateHint1UI : public GameEventBase<UpdateHint1UI> {
 public:
  int count = 0;

  static std::unique_ptr<UpdateHint1UI> Create(int count) {
    auto e = GameEventBase::Create();
    e->count = count;
    return e;
  }
};

class UpdateHint2UI : public GameEventBase<UpdateHint2UI> {
 public:
  int count = 0;

  static std::unique_ptr<UpdateHint2UI> Create(int count) {
    auto e = GameEventBase::Create();
    e->count = count;
    return e;
  }
};

class UpdateHint3UI : public GameEventBase<UpdateHint3UI> {
 public:
  int count = 0;

  static std::unique_ptr<UpdateHint3UI> Create(int count) {
    auto e = GameEventBase::Create();
    e->count = count;
    return e;
  }
};

class UpdateSocailButtonState : public GameEventBase<UpdateSocailButtonState> {
 public:
};

// `showing`: the banner is now showing.
class UpdateBannerState : public GameEventBase<UpdateBannerState> {
 public:
  bool showing = false;

  static std::unique_ptr<UpdateBannerState> Create(bool showing) {
    auto e = GameEventBase::Create();
    e->showing = showing;
    return e;
  }
};

class UpdateNickName : public GameEventBase<UpdateNickName> {
 public:
};

class UpdateProfilePhoto : public GameEventBase<UpdateProfilePhoto> {
 public:
};

class UpdateRedPoint : public GameEventBase<UpdateRedPoint> {
 public:
};

class RefreshTaskUI : public GameEventBase<RefreshTaskUI> {
 public:
};

class UpdateLianbookState : public GameEventBase<UpdateLianbookState> {
 public:
};

class RefreshRemoveAdsUI : public GameEventBase<RefreshRemoveAdsUI> {
 public:
};

class RefreshUsedSkin : public GameEventBase<RefreshUsedSkin> {
 public:
};

// A completed change of background brought another theme.
class ThemeChanged : public GameEventBase<ThemeChanged> {
 public:
};

}  // namespace UIEvents
