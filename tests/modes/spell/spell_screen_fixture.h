#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "data/base_puzzle_model.h"
#include "engine/game_object.h"
#include "engine/ui/image.h"
#include "modes/spell/blank_view.h"
#include "modes/spell/main_spell_puzzle_dialog.h"
#include "modes/spell/spell_letter_views.h"
#include "modes/spell/rules/spell_levels.h"
#include "modes/spell/spell_screens.h"
#include "screens/screens_fixture.h"

namespace qmtest {

// The Spell screens over levels of the test's choosing, a word list of its own, Hint1 at 20 coins,
// Hint2 at 30 and 5 coins per extra word. Settlement and puzzle requests are recorded.
class SpellScreenTest : public ScreensTest {
 protected:
  enum SpellTuning { SPELL_HINT1_COST = 15, SPELL_HINT2_COST = 16 };

  SpellScreenTest()
      : ScreensTest({{SPELL_HINT1_COST, 20}, {SPELL_HINT2_COST, 30}, {LEVEL_EXTRA_COIN, 5}, {LEVEL_RV_COIN, 25}}) {
    SpellScreens::Register();
    SpellLevels::Reset();
    BasePuzzleModel::SetWordLookup([this](const std::string& w) { return words.count(w) != 0; });
    EventManager* bus = EventManager::Instance();
    listeners.push_back(
        bus->Listen<SceneEvents::SwitchToSettlementDialog>([this](const SceneEvents::SwitchToSettlementDialog& e) {
          settlements.push_back({e.level, e.firstPass});
        }));
    listeners.push_back(bus->Listen<SceneEvents::SwitchToPuzzleDialog>(
        [this](const SceneEvents::SwitchToPuzzleDialog& e) { puzzles.push_back(e.level); }));
  }
  ~SpellScreenTest() override {
    BasePuzzleModel::SetWordLookup(nullptr);
    SpellLevels::Reset();
  }

 public:
  // A blank of a level and a level, as the level file holds them (other modes' tests build them too).
  static SpellBinaryLevelData Small(std::string target, int total, std::vector<std::string> ctrls = {},
                                    std::vector<int32_t> blanks = {}) {
    SpellBinaryLevelData s;
    s.target = std::move(target);
    s.total = total;
    s.ctrls = std::move(ctrls);
    s.blanks = std::move(blanks);
    return s;
  }
  static SentenceSpellBinaryLevelData Level(std::string sentence, std::vector<SpellBinaryLevelData> smalls,
                                            int type = 1, std::string author = "Old saying") {
    SentenceSpellBinaryLevelData l;
    l.type = type;
    l.symbol = std::move(author);
    l.sentence = std::move(sentence);
    l.smallLevels = std::move(smalls);
    return l;
  }

 protected:
  // Opens the level the way scene routing does and waits for the board to enter.
  MainSpellPuzzleDialog* Open(int level = 1) {
    auto* dialog = UIManager::Instance()->PushDialog<MainSpellPuzzleDialog>(MainSpellPuzzleDialog::TEMPLATE_NAME);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    dialog->OnSceneRouted(*SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainSpell, level,
                                                                     engine::Color{0.23f, 0.65f, 0.94f, 1}, 0));
    StepSeconds(1.0);
    return dialog;
  }

  // The first free tile on the rack showing that letter.
  static SpellLetterSelectView* Tile(MainSpellPuzzleDialog* d, char16_t ch) {
    for (const auto& ref : d->selectViews) {
      SpellLetterSelectView* tile = ref.Get();
      if (tile && tile->CanSelect() && tile->IsShown() && tile->GetLetter() && tile->GetLetter()->Char() == ch)
        return tile;
    }
    return nullptr;
  }
  // A player's taps on the tiles of these letters, in order.
  void Type(MainSpellPuzzleDialog* d, const std::u16string& letters) {
    for (char16_t ch : letters) {
      SpellLetterSelectView* tile = Tile(d, ch);
      ASSERT_NE(tile, nullptr) << "no free tile " << static_cast<char>(ch);
      driver.Tap(UIDriver::CenterOf(tile->face->gameObject()));
    }
  }
  void TapSlot(MainSpellPuzzleDialog* d, int i) {
    driver.Tap(UIDriver::CenterOf(d->targetViews.at(static_cast<std::size_t>(i))->root->gameObject()));
  }
  void TapButton(const engine::Component* button) { driver.Tap(UIDriver::CenterOf(button->gameObject())); }

  // What the slots show: their letters, "_" for an empty one.
  static std::string Slots(MainSpellPuzzleDialog* d) {
    std::string out;
    for (const auto& ref : d->targetViews) {
      SpellLetterTargetView* slot = ref.Get();
      const bool shown = slot && slot->letterText->gameObject()->activeInHierarchy() &&
                         !slot->letterText->text().empty() && slot->filledRoot->activeSelf();
      out += shown ? slot->letterText->text() : "_";
    }
    return out;
  }
  static int FreeTiles(MainSpellPuzzleDialog* d) {
    int n = 0;
    for (const auto& ref : d->selectViews) n += ref && ref->IsShown() && ref->CanSelect() ? 1 : 0;
    return n;
  }

  std::set<std::string> words;
  struct Clear {
    int level;
    bool firstPass;
  };
  std::vector<Clear> settlements;
  std::vector<int> puzzles;
};

}  // namespace qmtest
