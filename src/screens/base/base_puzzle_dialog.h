#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/date_time.h"
#include "core/game_view_dialog_base.h"
#include "data/base_puzzle_data.h"
#include "data/base_puzzle_model.h"
#include "engine/math.h"
#include "engine/ui/event_interfaces.h"
#include "screens/base/base_puzzle_view.h"
#include "ui/guider.h"

// The base of every puzzle screen. It fixes, for all modes:
// - the order in which a screen builds itself from a level (Init runs the set-up hooks in a fixed
//   order; a mode overrides the hooks, not the order);
// - when a level in progress is saved as a snapshot (on pause, when the mode allows it), resumed
//   (the mode's TryResumePuzzleData) and deleted (OnPuzzleClear);
// - the combo layer link, the spoken praise with its effect, the board's pointer entries and the
//   clean-up when the screen goes.
//
// The view holder is kept as a BasePuzzleView; a mode reads its own view class through ViewAs<T>().
//
// Lifetime: the enter animation's completion is owned by the mode that plays it; the template's own
// animation completes inside Init.
class BasePuzzleDialog : public GameViewDialogBase<BasePuzzleView>,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IDragHandler {
 public:
  using Action = std::function<void()>;

  // Entry i names the praise of level i + 1 ("e_m_" / "e_f_" + name is the voice clip).
  static constexpr std::array<const char*, 8> AUDIO_NAMES = {"good",    "great",     "brilliant", "wonderful",
                                                             "amazing", "excellent", "fantastic", "incredible"};

  BasePuzzleDialog();
  ~BasePuzzleDialog() override;

  template <class T>
  T* ViewAs() const {
    return dynamic_cast<T*>(View());
  }

  // ---- what scene routing and the modes call ----
  // Runs Init with the request's level and colours when it is a switch-to-puzzle request.
  void OnSceneRouted(const GameEvent& request) override;
  // Builds everything the screen shows from the level; only the enter animation runs on after it.
  virtual void Init(int level, engine::Color themeColor, int squareColorIndex);
  // Saves the play state when the mode allows it now.
  void TrySaveSnapshot();
  // The level is solved: its snapshot is deleted. Modes call the base first, then clear their way.
  virtual void OnPuzzleClear();
  // The praise of level encIndex (1 .. 8; clamped): the voice, then the pooled effect on flyRoot.
  virtual void ShowEncourage(int encIndex);
  void PlayEncourageSound(int encIndex);
  // The board takes input only while this holds.
  virtual bool IsOperable() const;

  // The voice clip of a praise level: "e_m_" (male voice) or "e_f_" followed by its name.
  static std::string EncourageVoiceName(int encIndex, bool maleVoice);
  // encIndex - 1 clamped to 0 .. 7.
  static int EncourageSlot(int encIndex);

  // ---- the board's pointer entries: the template's do nothing, a mode overrides them ----
  void OnPointerDown(engine::PointerEventData& eventData) override {}
  void OnPointerUp(engine::PointerEventData& eventData) override {}
  void OnDrag(engine::PointerEventData& eventData) override {}

  // ---- state ----
  int level = 0;
  int smallLevel = 0;
  std::unique_ptr<BasePuzzleData> puzzleData;
  std::unique_ptr<BasePuzzleModel> model;
  DateTime enterTime;
  DateTime exitTime;
  bool isComboSystemOpened = false;
  engine::Color themeColor;
  int squareColorIndex = 0;
  // A tutorial step registry a mode may attach; cleared and dropped when the screen goes.
  std::unique_ptr<Guider> guider;

 protected:
  // ---- the set-up hooks, in the order Init runs them ----
  virtual int GetInitSmallLevel() { return 0; }
  virtual bool TryResumePuzzleData(int level, int smallLevel) { return false; }
  virtual void InitPuzzleData(int level, int smallLevel) {}
  virtual void InitModel() {}
  virtual void InitDesk(bool resumed) {}
  virtual void InitUI() {}
  virtual void InitButtons() {}
  virtual void InitSounds() {}
  virtual bool CanOpenComboSystem() { return false; }
  void InitComboSystem();
  // Calls onComplete at once (an empty one is skipped).
  virtual void PlayPuzzleEnterAnim(bool resumed, Action onComplete);
  virtual void PlayPuzzleExitAnim(Action onComplete);
  virtual void OnInitCompleted(bool isFirst) {}

  virtual bool CanSaveSnapshot() { return false; }
  virtual void ClearPuzzle() {}
  // Returns every pooled board object; run when the screen is destroyed.
  virtual void RecycleAllReusable() {}

  // A coin video watched to the end: counted in the statistics, then the success pop-up, whose collect
  // pays coinNum coins and flies them from just above the screen's centre (from the world origin once
  // the screen is gone).
  static void RewardWatchedCoinVideo(engine::Ref<BasePuzzleDialog> screen, int coinNum);

  // ---- dialog hooks ----
  void OnLoseTop() override;
  void OnBecomeTop() override;
  void OnDialogDestroy() override;
  void OnApplicationPause(bool pause) override;
  // A screen leaving the stack is deactivated while its board still lives (by the time it is
  // destroyed its children are gone): the board objects go back to their pools then.
  void OnDisable() override;

 private:
  bool IsOnDialogStack() const;
  void ReturnBoardOnce();

  bool boardReturned_ = false;
};
