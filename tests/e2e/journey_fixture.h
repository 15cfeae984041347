#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "data/stack_binary_levels_data.h"
#include "data/user_data.h"
#include "e2e/game_fixture.h"
#include "engine/ascii.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_puzzle_dialog.h"
#include "support/ui_driver.h"

namespace qmtest {

using engine::GameObject;
using engine::Vector2;

inline constexpr const char* kPuzzle = "Main_Stack_Puzzle_Dialog";
inline constexpr const char* kLevelClear = "Main_Stack_Settlement_Dialog";
inline constexpr const char* kMap = "Main_Stack_Map_Dialog";
inline constexpr const char* kHall = "Main_Dialog";
inline constexpr const char* kShop = "Main_Shop_Dialog";
inline constexpr const char* kPopShop = "Pop_Shop_Dialog";

inline std::string Upper(std::string_view s) { return engine::AsciiUpper(s); }

// One letter block as the screen shows it: its letter and where it is, in canvas units.
struct Block {
  std::string letter;
  Vector2 at;
};

// The desk as the screen lays it out: blocks grouped into columns and rows by their places.
class ShownDesk {
 public:
  explicit ShownDesk(std::vector<Block> blocks) : blocks_(std::move(blocks)) {
    xs_ = Clusters([](const Block& b) { return b.at.x; });
    ys_ = Clusters([](const Block& b) { return b.at.y; });
    for (std::size_t i = 0; i < blocks_.size(); ++i)
      cells_[{Index(xs_, blocks_[i].at.x), Index(ys_, blocks_[i].at.y)}] = i;
  }

  std::size_t size() const { return blocks_.size(); }

  // The block centres of a straight run spelling `word` (across or down, either way); none when the
  // desk shows no such run.
  std::optional<std::vector<Vector2>> Find(const std::string& word) const {
    static const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (const auto& [cell, first] : cells_) {
      for (const auto& d : dirs) {
        std::vector<Vector2> points;
        for (std::size_t i = 0; i < word.size(); ++i) {
          auto it = cells_.find({cell.first + d[0] * static_cast<int>(i), cell.second + d[1] * static_cast<int>(i)});
          if (it == cells_.end() || Upper(blocks_[it->second].letter) != std::string(1, word[i])) break;
          points.push_back(blocks_[it->second].at);
        }
        if (points.size() == word.size()) return points;
      }
    }
    return std::nullopt;
  }

  // Every straight run of `least` blocks or more (across or down, either way): its letters and its
  // block centres.
  std::vector<std::pair<std::string, std::vector<Vector2>>> Runs(std::size_t least) const {
    static const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    std::vector<std::pair<std::string, std::vector<Vector2>>> runs;
    for (const auto& [cell, first] : cells_) {
      for (const auto& d : dirs) {
        std::string word;
        std::vector<Vector2> points;
        for (int i = 0;; ++i) {
          auto it = cells_.find({cell.first + d[0] * i, cell.second + d[1] * i});
          if (it == cells_.end()) break;
          word += blocks_[it->second].letter;
          points.push_back(blocks_[it->second].at);
          if (points.size() >= least) runs.push_back({word, points});
        }
      }
    }
    return runs;
  }

  // Rows top to bottom, "." where no block stands: what a failure shows.
  std::string Dump() const {
    std::ostringstream out;
    for (int y = static_cast<int>(ys_.size()) - 1; y >= 0; --y) {
      for (int x = 0; x < static_cast<int>(xs_.size()); ++x) {
        auto it = cells_.find({x, y});
        out << (it == cells_.end() ? "." : blocks_[it->second].letter);
      }
      out << "\n";
    }
    return out.str();
  }

 private:
  template <class F>
  std::vector<float> Clusters(F coord) const {
    std::vector<float> values;
    for (const Block& b : blocks_) values.push_back(coord(b));
    std::sort(values.begin(), values.end());
    std::vector<float> out;
    for (float v : values) {
      if (out.empty() || v - out.back() > kTolerance) out.push_back(v);
    }
    return out;
  }
  static int Index(const std::vector<float>& clusters, float v) {
    for (std::size_t i = 0; i < clusters.size(); ++i) {
      if (std::fabs(clusters[i] - v) <= kTolerance) return static_cast<int>(i);
    }
    return -1;
  }
  // Well under a block's width and above any rounding of a laid-out place.
  static constexpr float kTolerance = 20.0f;
  std::vector<Block> blocks_;
  std::vector<float> xs_, ys_;
  std::map<std::pair<int, int>, std::size_t> cells_;
};

// One player's journey through the whole game, by pointer events only, against our game server.
class JourneyFixture : public GameTest {
 protected:
  // "step 'x' on screen 'y'": where a failure stopped.
  std::string Where() const { return "step '" + step_ + "' on screen '" + TopName() + "'"; }
  void Begin(std::string step) { step_ = std::move(step); }

  static bool Built(const char* dialog) { return engine::Resources::Load(std::string("Dialogs/") + dialog) != nullptr; }

  // Steps until `done`; false after `seconds` of game time and at least as long on the wall clock:
  // the loopback server answers in real time, which a loaded machine stretches past the frames.
  template <class F>
  bool StepUntil(F done, double seconds = 10.0) {
    const int frames = static_cast<int>(seconds * 60);
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int frame = 0; frame < frames || std::chrono::steady_clock::now() < wallEnd; ++frame) {
      if (done()) return true;
      Step();
      if (frame >= frames) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // The named dialog is on top and takes touches. A pop-up the game shows on its way (a cash reward,
  // the rate-us question) is closed by its close button, as a player would.
  bool WaitFor(const char* dialog, double seconds = 10.0) {
    return StepUntil(
        [&] {
          GameDialogBase* top = Top();
          if (!top || top->IsOpening || !top->IsTouchEnabled()) return false;
          if (top->DialogName() == dialog) return true;
          if (top->DialogName() == "Cash_Reward_Dialog" || top->DialogName() == "Rate_Us_Dialog")
            TapButton("CloseButton");
          return false;
        },
        seconds);
  }

  // A button's object below the top dialog (or anywhere on screen when `anywhere`), active and
  // interactable.
  GameObject* FindButton(const std::string& name, bool anywhere = false) {
    std::vector<engine::Button*> buttons;
    if (anywhere) {
      for (const auto& root : engine::Engine::Get().roots()) {
        for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) buttons.push_back(b);
      }
    } else if (GameDialogBase* top = Top()) {
      buttons = top->gameObject()->GetComponentsInChildren<engine::Button>();
    }
    for (engine::Button* b : buttons) {
      if (b->gameObject()->name() == name && b->interactable()) return b->gameObject();
    }
    return nullptr;
  }
  // The top bar's button in `slot`, when it shows.
  static GameObject* TopBarButton(const std::string& slot) {
    for (const auto& root : engine::Engine::Get().roots()) {
      for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) {
        engine::Transform* parent = b->transform()->parent();
        if (parent && parent->gameObject()->name() == slot && b->interactable()) return b->gameObject();
      }
    }
    return nullptr;
  }
  // A button of the top dialog that a tap at its centre reaches (not scrolled out of its list).
  GameObject* Reachable(const std::string& name) {
    GameDialogBase* top = Top();
    if (!top) return nullptr;
    for (engine::Button* b : top->gameObject()->GetComponentsInChildren<engine::Button>()) {
      if (b->gameObject()->name() != name || !b->interactable()) continue;
      const std::vector<std::string> under = driver.ListUnder(UIDriver::CenterOf(b->gameObject()));
      if (!under.empty() && under.front().rfind(b->gameObject()->Path(), 0) == 0) return b->gameObject();
    }
    return nullptr;
  }
  bool TapButton(const std::string& name, bool anywhere = false) {
    GameObject* go = FindButton(name, anywhere);
    if (!go) return false;
    driver.Tap(qmtest::UIDriver::CenterOf(go));
    return true;
  }

  // The blocks the puzzle screen shows now, once there are some and none of them is moving (none
  // after ten seconds of waiting, and none at once when another screen is on top: the level is over).
  ShownDesk ReadDesk() {
    std::vector<StackLetterSelectView*> views;
    StepUntil([&] {
      views.clear();
      GameDialogBase* top = Top();
      if (!top) return false;
      auto* puzzle = dynamic_cast<BaseStackPuzzleDialog*>(top);
      if (!puzzle && !top->IsOpening) return true;
      // A line drawn before the blocks have landed, or while a crush still falls, is ignored.
      using State = BaseStackPuzzleDialog::State;
      if (puzzle && (puzzle->GetState() == State::Init || puzzle->GetState() == State::WaitAnim)) return false;
      for (StackLetterSelectView* v : top->gameObject()->GetComponentsInChildren<StackLetterSelectView>(true)) {
        if (v->GetModel() && v->gameObject()->activeInHierarchy()) views.push_back(v);
      }
      return !views.empty() &&
             std::none_of(views.begin(), views.end(), [](StackLetterSelectView* v) { return v->IsMoving(); });
    });
    std::vector<Block> blocks;
    for (StackLetterSelectView* v : views) {
      const engine::Text* t = v->releasedLetterText.Get();
      blocks.push_back({t ? t->text() : std::string("?"), qmtest::UIDriver::CenterOf(v->gameObject())});
    }
    return ShownDesk(std::move(blocks));
  }

  PuzzleRecord* Record() { return GameRuntime::Instance()->GetUserData().GetPuzzleRecord(PuzzleType::MainStack); }

  // On the puzzle screen of `level`: drags every answer over the blocks that spell it until the
  // level is over and recorded as cleared.
  void PlayLevel(int level) {
    Begin("play level " + std::to_string(level));
    ASSERT_TRUE(WaitFor(kPuzzle)) << Where();
    const StackBinaryLevelData* data = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, level);
    ASSERT_NE(data, nullptr) << Where() << ": the level bundle has no level " << level;
    std::vector<std::string> left;
    for (const std::string& a : data->answers) left.push_back(Upper(a));
    // A replayed level is over when its screen goes; a new one is over once recorded as well.
    engine::Ref<GameDialogBase> screen(Top());
    auto over = [&] { return !screen || screen->IsClosing || Top() != screen.Get(); };
    // A word may read on the desk before the one under it is gone; each pass tries every word left.
    for (int pass = 0; pass < 4 * static_cast<int>(data->answers.size()) && !left.empty() && !over(); ++pass) {
      ShownDesk desk = ReadDesk();
      bool dragged = false;
      for (auto it = left.begin(); it != left.end(); ++it) {
        auto points = desk.Find(*it);
        if (!points) continue;
        // Blocks come to rest before the screen takes input again (its entry, or the last word's
        // judging): a press before then is dropped and the line would start one block late.
        StepUntil(
            [&] {
              auto* puzzle = dynamic_cast<BaseStackPuzzleDialog*>(Top());
              return !puzzle || puzzle->IsOperable();
            },
            5.0);
        driver.Drag(*points);
        StepSeconds(1.5);
        if (ReadDesk().size() + it->size() <= desk.size()) {
          left.erase(it);
          dragged = true;
          break;
        }
      }
      ASSERT_TRUE(dragged) << Where() << ": no answer left (" << ::testing::PrintToString(left)
                           << ") reads on the desk shown:\n"
                           << desk.Dump();
    }
    ASSERT_TRUE(left.empty()) << Where() << ": the screen closed with answers left: " << ::testing::PrintToString(left);
    ASSERT_TRUE(StepUntil([&] { return Record()->MaxClearLevel() >= level; }, 5.0))
        << Where() << ": every answer dragged, the level is not recorded as cleared";
  }

  // From the level-clear screen on to the puzzle screen of the next level.
  void PassLevelClear(int cleared) {
    Begin("level clear of level " + std::to_string(cleared));
    ASSERT_TRUE(WaitFor(kLevelClear, 15.0)) << Where();
    // Continue is tapped once it shows; a pop-up the clear brings up first is closed, and continue
    // tapped again, until the screen goes.
    int frame = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
          if (++frame % 30 != 0) return false;
          if (TopName() != kLevelClear) return WaitFor(kPuzzle, 0.0) || TopName() == kHall;
          TapButton("ContinueButton");
          return false;
        },
        20.0))
        << Where() << ": continue did not lead on";
  }

  // From the hall (or any tab page) into the level its button names.
  void EnterFromHall() {
    Begin("enter the level from the hall");
    ASSERT_TRUE(WaitFor(kHall)) << Where();
    ASSERT_TRUE(TapButton("LevelButton")) << Where();
  }

  // From the puzzle screen to the map, by the top bar's map button.
  void OpenMap() {
    Begin("open the map from the puzzle screen");
    ASSERT_TRUE(WaitFor(kPuzzle)) << Where();
    // The screen takes the tap once its blocks have come in: tapped again each second until then.
    int frame = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
          if (TopName() == kMap) return WaitFor(kMap, 0.0);
          if (++frame % 60 == 1 && TopBarButton("MapSlot")) driver.Tap(UIDriver::CenterOf(TopBarButton("MapSlot")));
          return false;
        },
        15.0))
        << Where() << ": the map button did not open the map";
  }

  // Taps the map's button of `level` (its label reads the number first).
  void EnterFromMap(int level) {
    Begin("enter level " + std::to_string(level) + " from the map");
    const std::string number = std::to_string(level);
    GameObject* button = nullptr;
    ASSERT_TRUE(StepUntil([&] {
      GameObject* map = Top() ? Top()->gameObject() : nullptr;
      if (!map) return false;
      // A level row reads "3 Level 3"; a bare "3" may be a level node or a section's number, so a
      // row is taken first. A chapter's range ("1 - 50") is no level.
      GameObject* bare = nullptr;
      for (engine::Text* t : map->GetComponentsInChildren<engine::Text>()) {
        const std::string text = t->text();
        const bool row = text.rfind(number + " ", 0) == 0 && text.find(" - ") == std::string::npos;
        if (!row && (text != number || bare)) continue;
        for (engine::Transform* p = t->transform(); p; p = p->parent()) {
          auto* b = p->gameObject()->GetComponent<engine::Button>();
          if (b && b->interactable()) {
            if (row) {
              button = p->gameObject();
              return true;
            }
            bare = p->gameObject();
            break;
          }
        }
      }
      button = bare;
      return bare != nullptr;
    })) << Where()
        << ": no level " << level << " to tap on the map";
    // Tapped again each second until the map has gone to the puzzle screen.
    int frame = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
          if (TopName() == kPuzzle) return true;
          if (TopName() == kMap && ++frame % 60 == 1 && button) driver.Tap(UIDriver::CenterOf(button));
          return false;
        },
        15.0))
        << Where() << ": level " << level << " on the map did not open";
  }

  // From a screen with the top bar's coins to the pop-up shop, and a coin pack's pay button tapped:
  // the store's pay sheet comes up (at once paid where no window shows it).
  void TapCoinPack() {
    Begin("open the shop by the top bar's coins");
    ASSERT_TRUE(StepUntil([&] { return TopBarButton("MoneySlot") != nullptr; }))
        << Where() << ": no coins on the top bar";
    driver.Tap(UIDriver::CenterOf(TopBarButton("MoneySlot")));
    ASSERT_TRUE(WaitFor(kPopShop)) << Where();
    ASSERT_NO_FATAL_FAILURE(TapPayOfACoinPack());
  }
  // On the shop on top (the pop-up or the tab), a coin pack's pay button tapped.
  void TapPayOfACoinPack() {
    Begin("open a coin pack's pay sheet");
    GameObject* pay = nullptr;
    // The coin packs follow the bundles: the list is swiped up until one shows.
    for (int swipe = 0; swipe < 8 && !(pay = Reachable("PayButton")); ++swipe) {
      driver.Drag({{0, -300}, {0, -200}, {0, -100}, {0, 0}, {0, 100}, {0, 200}, {0, 300}});
      StepSeconds(1.0);
    }
    ASSERT_NE(pay, nullptr) << Where() << ": no coin pack row to tap";
    driver.Tap(UIDriver::CenterOf(pay));
  }
  static bool PaySheetShows() { return UIDriver::Find("DesktopPaySheet/Panel/Buy") != nullptr; }

  // From a screen with the top bar's coins, a coin pack bought on the pay sheet.
  void BuyCoinPack() {
    const int before = GameRuntime::Instance()->GetUserData().Coin();
    ASSERT_NO_FATAL_FAILURE(TapCoinPack());
    ASSERT_TRUE(StepUntil(PaySheetShows)) << Where() << ": no pay sheet";
    Begin("buy a coin pack on the pay sheet");
    ASSERT_TRUE(driver.TapObject("DesktopPaySheet/Panel/Buy")) << Where();
    ASSERT_TRUE(StepUntil([&] { return GameRuntime::Instance()->GetUserData().Coin() > before; }, 20.0))
        << Where() << ": the coins did not arrive";
    StepSeconds(3.0);
    EXPECT_FALSE(Orders().empty()) << Where() << ": no delivered order in the player's data";
  }

  static Nivra::Json Orders() {
    return GameRuntime::Instance()->GetUserData().ToJSON().value("orders", Nivra::Json::object());
  }

  // Closes the game as the app does and starts it again on the same data folder: the hall shows
  // the same progress, coins and delivered orders.
  void RestartAndFindItAll(int port) {
    Begin("close the game and start it again");
    UserData& before = GameRuntime::Instance()->GetUserData();
    const int coins = before.Coin();
    const int cleared = Record()->MaxClearLevel();
    const int maxLevel = Record()->MaxLevel();
    const Nivra::Json orders = Orders();
    Close();
    UseOrigin("http://127.0.0.1:" + std::to_string(port));
    Boot();
    ASSERT_GT(StepToHall(), 0) << Where();
    UserData& after = GameRuntime::Instance()->GetUserData();
    EXPECT_EQ(Record()->MaxClearLevel(), cleared) << Where();
    EXPECT_EQ(Record()->MaxLevel(), maxLevel) << Where();
    EXPECT_EQ(after.Coin(), coins) << Where();
    EXPECT_EQ(Orders(), orders) << Where();
  }

  UIDriver driver{[this] { Step(); }};
  std::string step_ = "boot";
};

}  // namespace qmtest
