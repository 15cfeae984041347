#pragma once

#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "modes/wordlink/rules/word_link_levels.h"

// The puzzle screen of a word-link mode's own levels, the same for Cross and Connect: the top bar,
// a resumed or fresh level of the mode, the way back to the hall from a level that cannot be played,
// the level number, combo points above the highest cleared level and the hand-over to the level
// clear with the mode's pass event. Base is the mode's screen, Data its puzzle data.
template <class Base, class Data, PuzzleType TYPE, class PassEvent>
class MainWordLinkPuzzleDialog : public Base {
 public:
  // Coin display, help and settings buttons.
  static constexpr int TOP_BAR_STATE = 1048582;

  void Init(int lv, engine::Color theme, int squareColor) override {
    this->InitModeTopBar(TYPE, TOP_BAR_STATE);
    Base::Init(lv, theme, squareColor);
    // A full board resumed pays its owed letter coins before its clear is booked, which ends them.
    this->SettleLetterCoins();
    if (!this->LeaveIfUnplayable() && this->ResumedFullBoard()) this->BookResumedClear();
  }
  void OnSwitchToClearDialog(int lv, const std::vector<std::string>&, int hint1, int hint2, int hint3, float costTime,
                             int combo) override {
    EventManager::GlobalSend(PassEvent::Create(lv, static_cast<int>(costTime), hint1, hint2, hint3));
    this->SwitchToModeClear(TYPE, lv, combo);
  }

 protected:
  bool TryResumePuzzleData(int lv, int small) override {
    return this->template ResumeModeSnapshot<Data, typename Base::ModelType>(TYPE, lv, small);
  }
  void InitPuzzleData(int lv, int small) override { this->puzzleData = WordLinkLevels::GetPuzzleData(TYPE, lv, small); }
  void InitUI() override {
    Base::InitUI();
    if (auto* v = Base::PuzzleView(); v && v->levelText) v->levelText->SetText(std::to_string(this->level));
  }
  bool CanOpenComboSystem() override { return this->ModeComboOpen(TYPE); }
};
