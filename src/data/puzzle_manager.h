#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "data/base_puzzle_data.h"
#include "data/stack_binary_levels_data.h"
#include "data/word_set.h"
#include "engine/task.h"
#include "framework/asset.h"

// The one owner of the puzzle content at run time: loads the level bundle "puzzle.bundle" (the word
// list and the Stack level file) during start-up, then serves level records, ready-made play states
// and word-list lookups, and keeps one snapshot file per mode for the unfinished level.
//
// The level bundle holds the Stack mode; requests for another mode go to the source it registered
// (PuzzleModeSources), and a mode without one has nothing (highest level 0).
class PuzzleManager : public Singleton<PuzzleManager> {
 public:
  static constexpr const char* BUNDLE_NAME = "puzzle.bundle";
  static constexpr const char* WORD_LIST_FILE = "wordlist";
  static constexpr const char* MAIN_STACK_LEVELS_FILE = "main_stack_levels";
  static constexpr int MAX_MAIN_STACK_LEVEL = 3000;

  using OnCompleted = std::function<void()>;
  using OnProgress = std::function<void(float)>;
  // Why the content cannot be played; the start-up step shows it as a failed step.
  using OnFailed = std::function<void(const std::string& message)>;

  // Starts loading the bundle (a second call loads it again). Progress is reported as 1/3, 2/3 and
  // 3/3. A missing bundle completes with no content. A level file that cannot be read calls onFailed
  // instead of onCompleted (onCompleted when no onFailed is given, after the error is logged).
  void Init(int groupId, OnCompleted onCompleted, OnProgress onProgress, OnFailed onFailed = {});
  bool IsLoading() const { return loading_; }
  // The reason of the last failed load; empty when it succeeded or has not run.
  const std::string& LoadError() const { return loadError_; }
  int GroupId() const { return groupId; }

  int GetMaxLevel(PuzzleType type) const;
  // The level's record; null for another mode, an absent key or while no level file is loaded.
  const StackBinaryLevelData* GetBinaryLevelData(PuzzleType type, int id) const;
  template <class T>
  const T* GetBinaryLevelData(PuzzleType type, int id) const {
    return dynamic_cast<const T*>(static_cast<const BaseBinaryLevelData*>(GetBinaryLevelData(type, id)));
  }
  // A new play state of the level with a fresh layout; null when there is no such record.
  std::unique_ptr<BasePuzzleData> GetPuzzleData(PuzzleType type, int id, int smallId);
  bool IsInWordSet(const std::string& word) const { return wordSet && wordSet->HasWord(word); }
  std::size_t WordCount() const { return wordSet ? wordSet->Count() : 0; }
  std::size_t LevelCount() const { return mainStackLevelPuzzles ? mainStackLevelPuzzles->levelsData.size() : 0; }

  // ---- snapshots: persistent data folder + stem + version code + ".snapshot" ----------------
  static std::filesystem::path SnapshotPath(PuzzleType type);
  // True when the snapshot reached the disk.
  [[nodiscard]] bool SaveSnapshot(PuzzleType type, const BasePuzzleData& data);
  // The snapshot as a play state of class T, only when it is of that level and small level.
  template <class T>
  std::unique_ptr<T> TryResumeSnapshot(PuzzleType type, int level, int smallId) {
    auto json = ReadSnapshot(type);
    if (!json) return nullptr;
    auto data = std::make_unique<T>();
    data->FromSnapshot(*json);
    if (data->GetId() != level || data->GetSmallId() != smallId) return nullptr;
    return data;
  }
  void ClearSnapshot(PuzzleType type);
  // The "id" of the mode's snapshot; -1 without a file, an "id" or a readable file.
  int TryGetSnapshotLevelId(PuzzleType type);

  // ---- reading the bundle ---------------------------------------------------------------------
  static std::optional<Nivra::Json> LoadJSONObject(Nivra::Asset& bundle, const std::string& name, bool encrypt);
  // Null when the bundle has no such asset.
  static std::unique_ptr<WordSet> LoadWordSet(Nivra::Asset& bundle, const std::string& name);
  // Null (and logged, reason in *error) when the asset is absent or does not read.
  static std::unique_ptr<StackBinaryLevelsData> LoadBinaryLevelsData(Nivra::Asset& bundle, const std::string& name,
                                                                     bool encrypt, std::string* error = nullptr);

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Task LoadTask(OnCompleted onCompleted, OnProgress onProgress, OnFailed onFailed);
  std::optional<Nivra::Json> ReadSnapshot(PuzzleType type);
  // The loader may report after the task that asked was stopped (a second Init, the end of the
  // run): the handle is then given back at once instead of staying registered.
  struct PendingBundle {
    bool reported = false;
    bool abandoned = false;
    std::shared_ptr<Nivra::Asset> asset;
  };
  void AbandonPendingBundle();

  std::unique_ptr<StackBinaryLevelsData> mainStackLevelPuzzles;
  std::unique_ptr<WordSet> wordSet;
  std::shared_ptr<Nivra::Asset> bundle;
  int groupId = 0;
  bool loading_ = false;
  std::string loadError_;
  engine::TaskHandle loadTask_;
  std::shared_ptr<PendingBundle> pendingBundle_;
};
