/*
 * Sets up what the stack screens need to run in a test, and gives helpers that put the player and
 * the levels in a chosen state. The constructor points streaming assets at a temporary folder,
 * loads the config tables, derives the map from them and then brings up the runtime, the dialogs
 * and the shared layers. No levels exist in that folder until a test calls LoadLevels, which
 * writes a bundle there and has the puzzle manager read it. The other helpers act on the player
 * data that the constructor fetched from the runtime.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/asset_bundle_file.h"
#include "core/encryptor_decryptor.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "data/stack_map_builder.h"
#include "data/tables/table_manager.h"
#include "engine/game_object.h"
#include "engine/storage.h"
#include "framework/asset_loader.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "screens/stack/stack_screens.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"
#include "ui/ui_dialogs.h"
#include "support/core_scene_test.h"
#include "support/source_files.h"
#include "support/temp_dir.h"
#include "support/ui_driver.h"

namespace qmtest {

// The Stack screens over the game's own config tables (group 0: 60 chapters of 5 sections of 10
// levels, the background rewards, the strings), a level bundle of our choosing, the runtime with a
// fresh player, the dialog stack and a UI driver. Scene requests are recorded, not routed.
class StackScreenTest : public CoreSceneTest {
 protected:
  StackScreenTest() : savedStreaming_(engine::Storage::StreamingAssetsPath()) {
    RuntimeHooks::Reset();
    engine::Storage::SetStreamingAssetsPath(streaming_.Path());
    // The built art, sounds and backgrounds beside a level bundle of the test's own.
    for (const char* folder : {"Sprites", "Textures", "Backgrounds", "Audio", "Resources"}) {
      const std::filesystem::path built = std::filesystem::path(QM_ASSETS_DIR) / folder;
      std::error_code ignored;
      // A folder that has not been built is passed over and a link that fails is ignored, so tests
      // that need no art still run.
      if (std::filesystem::exists(built))
        std::filesystem::create_directory_symlink(built, streaming_.Path() / folder, ignored);
    }
    for (const char* table : {"game_config", "string", "stack_chapter", "stack_section", "level_bg_reward",
                              "background", "level_config_gp"}) {
      // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot
      // be used in a constructor.
      EXPECT_TRUE(TableManager::Instance().LoadOneTable(table, ShippedTable(table)).ok) << table;
    }
    LocalizationManager::Instance()->Init();
    runtime = GameRuntime::Instance();
    // Has to follow the table loop, as the map is generated from the loaded tables.
    runtime->SetStackMapData(StackMapBuilder::GenerateStackMapData(TableManager::Instance()));
    data = &runtime->GetUserData();
    record = data->GetPuzzleRecord(PuzzleType::MainStack);
    UIDialogs::Register();
    StackScreens::Register();
    UIManager::Instance();
    CommonTopLayer::Load();
    TabNavigationLayer::Load();
    probe = GameEventComponent::Create(engine::GameObject::Create("Probe"));
    probe->Listen<SceneEvents::SwitchToPuzzleDialog>(
        [this](const SceneEvents::SwitchToPuzzleDialog& e) { puzzleRequests.push_back(e.level); });
    Step(3);
  }
  ~StackScreenTest() override {
    // Runs before the members are destroyed, so the global path no longer points at the temporary
    // folder when that goes.
    engine::Storage::SetStreamingAssetsPath(savedStreaming_);
    RuntimeHooks::Reset();
  }

  // Energy mode on or off in tuning row 1 (the content row otherwise).
  static void SetEnergyMode(bool on) {
    std::string row = ShippedTable("game_config");
    std::vector<std::string> cells;
    // Only the first line of the shipped table is kept; the table loaded below consists of that
    // single row.
    std::stringstream split(row.substr(0, row.find('\n')));
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    // at() throws if the row is too short to have this column, rather than writing past its end.
    cells.at(TableGameConfigDef::ID_IS_ENERGY_MODE) = on ? "1" : "0";
    std::string joined;
    for (std::size_t i = 0; i < cells.size(); ++i) joined += (i ? "\t" : "") + cells[i];
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("game_config", joined + "\n").ok);
  }

  void SetEnergy(int value) {
    // Drains what the player has first, so that value becomes the amount held and is not added to
    // it.
    data->ConsumeEnergy(data->Energy());
    data->AddEnergy(value, "test");
  }

  // The player stands at `maxLevel` with everything below it cleared.
  void SetProgress(int maxLevel, int lastPlayLevel = -1) {
    // SetProgress(23), for example, gives level and max level 23, max clear level 22 and last play
    // level -1.
    record->SetMaxLevel(maxLevel);
    record->SetMaxClearLevel(maxLevel - 1);
    record->SetLevel(maxLevel);
    record->SetLastPlayLevel(lastPlayLevel);
  }

  // A level bundle whose levels 1..count hold `answers` under the sentence "<sentence><n>".
  void LoadLevels(int count, const std::vector<std::string>& answers = {"PEAR", "FIG", "LIME"},
                  const std::string& sentence = "Level ") {
    StackBinaryLevelsData table;
    for (int level = 1; level <= count; ++level) {
      StackBinaryLevelData rec;
      rec.maxCols = 4;
      rec.freeNum = 1;
      rec.sentence = sentence + std::to_string(level);
      rec.answers = answers;
      // One entry for each answer, all 0, so the two lists stay the same length whatever answers
      // are passed.
      rec.reverse.assign(answers.size(), 0);
      table.levelsData.Set(std::to_string(level), rec);
    }
    auto bytes = table.ToBytes();
    // Masked in place, so this has to come after ToBytes and before the bytes are moved into the
    // bundle.
    XOREncryption::EncryptorDecryptor::EncryptDecryptBytesInPlace(bytes, XOREncryption::EncryptorDecryptor::SaveMask());
    Nivra::AssetBundle bundle(PuzzleManager::BUNDLE_NAME);
    std::string words;
    // One word to a line, each with its line end: the default answers give PEAR, FIG and LIME on
    // three lines.
    for (const std::string& answer : answers) words += answer + "\n";
    bundle.Add("wordlist", Nivra::AssetBundle::EntryKind::Text, {words.begin(), words.end()});
    bundle.Add("main_stack_levels", Nivra::AssetBundle::EntryKind::Bytes, std::move(bytes));
    BinaryUtils::Bytes out;
    ASSERT_TRUE(AssetBundleFile::Write(bundle, out));
    ASSERT_TRUE(
        engine::AtomicWriteFile(streaming_.Path() / PuzzleManager::BUNDLE_NAME, std::string(out.begin(), out.end())));
    // Init comes after the file is written, and loading then runs over the next frames, for at
    // most 20 steps.
    PuzzleManager::Instance()->Init(0, nullptr, nullptr);
    for (int i = 0; i < 20 && PuzzleManager::Instance()->IsLoading(); ++i) Step();
    // Catches a bundle that did not load in time. A failure here leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(PuzzleManager::Instance()->LevelCount(), static_cast<std::size_t>(count));
  }

  // Gives -1 while there is no top layer.
  static int TopBarState() { return CommonTopLayer::Instance() ? CommonTopLayer::Instance()->GetCurrentState() : -1; }

  TempDir streaming_;
  std::filesystem::path savedStreaming_;
  // Borrowed pointers, filled in by the constructor: data points into the runtime and record is
  // fetched from data.
  GameRuntime* runtime = nullptr;
  UserData* data = nullptr;
  PuzzleRecord* record = nullptr;
  GameEventComponent* probe = nullptr;
  // The levels asked for through SwitchToPuzzleDialog, in the order the events came.
  std::vector<int> puzzleRequests;
  UIDriver driver{[this] { Step(); }};
};

}  // namespace qmtest
