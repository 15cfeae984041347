/*
 * Loads the level bundle in a coroutine, turns its two assets into a word set and a level table,
 * then lets the bundle go and answers from those two objects. Init() cancels a load still under
 * way before it starts LoadTask(), and the two share the loading flag, the error text and the
 * pending-bundle record. Requests for levels outside the Stack mode are passed to
 * PuzzleModeSources. Snapshots are independent of the load: they are files whose path depends on
 * the mode and the version code.
 */
#include "data/puzzle_manager.h"

#include "core/asset_bundle_file.h"
#include "core/encryptor_decryptor.h"
#include "core/file_util_ex.h"
#include "core/json_text.h"
#include "data/base_puzzle_model.h"
#include "data/project_config.h"
#include "data/puzzle_mode_sources.h"
#include "data/stack_puzzle_data.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "framework/asset_loader.h"

namespace {

constexpr const char* kTag = "PuzzleManager";
constexpr int kTaskCount = 3;

// Each stem starts with "/" because SnapshotPath() joins plain strings. Two modes must not share a
// stem, or they would overwrite each other's snapshot.
const char* SnapshotStem(PuzzleType type) {
  switch (type) {
    case PuzzleType::MainStack: return "/main_stack";
    case PuzzleType::MainCross: return "/main_cross";
    case PuzzleType::MainConnect: return "/main_connect";
    case PuzzleType::MainSpell: return "/main_spell";
  }
  return "/tmp";
}

}  // namespace

void PuzzleManager::Awake() {
  // The manager is looked up on each call instead of being captured, so the callback holds no
  // pointer to a destroyed one; without a manager no word is known.
  BasePuzzleModel::SetWordLookup([](const std::string& word) {
    const PuzzleManager* manager = InstanceIfExists();
    return manager != nullptr && manager->IsInWordSet(word);
  });
}

void PuzzleManager::AbandonPendingBundle() {
  // The loader's callback holds the same record, so the flag must be set before this side drops
  // its pointer. A callback still to come then unloads the asset itself.
  if (pendingBundle_) pendingBundle_->abandoned = true;
  pendingBundle_.reset();
}

void PuzzleManager::OnDestroy() {
  AbandonPendingBundle();
  BasePuzzleModel::SetWordLookup(nullptr);
  Singleton<PuzzleManager>::OnDestroy();
}

void PuzzleManager::Init(int group, OnCompleted onCompleted, OnProgress onProgress, OnFailed onFailed) {
  groupId = group;
  if (loading_) StopCoroutine(loadTask_);
  AbandonPendingBundle();
  // A bundle is still held here only when the previous task was stopped between receiving it and
  // unloading it, for example while it waited for the next frame.
  if (bundle) {
    if (auto* loader = Nivra::Asset::Loader::Instance()) loader->Unload(bundle, true);
    bundle.reset();
  }
  AssetBundleFile::Install();
  // Both fields are reset before the task starts, because LoadTask() writes them too and a later
  // reset could wipe out its result.
  loading_ = true;
  loadError_.clear();
  loadTask_ = StartCoroutine(LoadTask(std::move(onCompleted), std::move(onProgress), std::move(onFailed)));
}

engine::Task PuzzleManager::LoadTask(OnCompleted onCompleted, OnProgress onProgress, OnFailed onFailed) {
  // The reference stays valid because onProgress is a by-value parameter, kept in the coroutine
  // frame beside this lambda. The casts matter: 1 / 3 in integers would report 0.
  auto progress = [&onProgress](int done) {
    if (onProgress) onProgress(static_cast<float>(done) / static_cast<float>(kTaskCount));
  };

  // Shared with the loader's callback, which may run after this coroutine's frame is gone and so
  // must not touch its locals.
  auto pending = std::make_shared<PendingBundle>();
  pendingBundle_ = pending;
  Nivra::Asset::Loader::Instance()->LoadStreamingAssetsAsync(BUNDLE_NAME,
                                                             [pending](bool ok, std::shared_ptr<Nivra::Asset> ast) {
                                                               // Set on failure as well, since the wait below ends
                                                               // on this flag alone; a failed load leaves the asset
                                                               // null.
                                                               pending->reported = true;
                                                               if (!ok) return;
                                                               if (pending->abandoned) {
                                                                 Nivra::Asset::Loader::Instance()->Unload(ast, true);
                                                               } else {
                                                                 pending->asset = std::move(ast);
                                                               }
                                                             });
  // Only a plain pointer goes into the awaited condition: g++ 12 destroys the temporaries of a
  // co_await expression twice, which a captured shared pointer does not survive.
  const PendingBundle* waiting = pending.get();
  co_await engine::WaitUntil([waiting] { return waiting->reported; });
  bundle = std::move(pending->asset);
  pendingBundle_.reset();
  progress(1);

  if (!bundle) {
    engine::Log::Error(kTag, std::string("no level bundle \"") + BUNDLE_NAME + "\": the game has no levels");
    // Cleared before the callback, so that code calling IsLoading() or Init() from it sees a
    // finished load. The error text stays empty on this path.
    loading_ = false;
    if (onCompleted) onCompleted();
    co_return;
  }

  wordSet = LoadWordSet(*bundle, WORD_LIST_FILE);
  if (!wordSet) {
    // Without a list no line is an extra word; everything else still works.
    engine::Log::Error(kTag, std::string("the level bundle has no \"") + WORD_LIST_FILE + "\": no extra words");
    wordSet = std::make_unique<WordSet>();
  }
  progress(2);
  // Puts a frame between reading the word list and reading the level file. The task can be stopped
  // here with the bundle still held, which Init() cleans up.
  co_await engine::NextFrame();

  std::string error;
  mainStackLevelPuzzles = LoadBinaryLevelsData(*bundle, MAIN_STACK_LEVELS_FILE, true, &error);
  progress(3);
  Nivra::Asset::Loader::Instance()->Unload(bundle, true);
  bundle.reset();
  loading_ = false;

  if (!mainStackLevelPuzzles) {
    // For a missing file the text in brackets is "not in the bundle". The message is stored before
    // the callback, so LoadError() already returns it there.
    loadError_ = "The Stack levels cannot be read (" + error + "); reinstall the game.";
    if (onFailed) {
      onFailed(loadError_);
      co_return;
    }
  }
  if (onCompleted) onCompleted();
}

int PuzzleManager::GetMaxLevel(PuzzleType type) const {
  return type == PuzzleType::MainStack ? MAX_MAIN_STACK_LEVEL : PuzzleModeSources::MaxLevel(type);
}

// Keys are plain decimal text, so level 12 is looked up as "12" without padding. The record
// belongs to the level table, so the pointer must not be kept across another load.
const StackBinaryLevelData* PuzzleManager::GetBinaryLevelData(PuzzleType type, int id) const {
  if (type != PuzzleType::MainStack || !mainStackLevelPuzzles) return nullptr;
  return mainStackLevelPuzzles->levelsData.Find(std::to_string(id));
}

std::unique_ptr<BasePuzzleData> PuzzleManager::GetPuzzleData(PuzzleType type, int id, int smallId) {
  if (type != PuzzleType::MainStack) return PuzzleModeSources::PuzzleData(type, id, smallId);
  const StackBinaryLevelData* record = GetBinaryLevelData(type, id);
  if (record == nullptr) return nullptr;
  auto json = record->ToJSON();
  if (!json) return nullptr;
  auto data = std::make_unique<StackPuzzleData>();
  // The small level plays no part in finding the record; it is only handed on to the play state.
  data->Init(PuzzleType::MainStack, id, smallId, *json);
  return data;
}

std::filesystem::path PuzzleManager::SnapshotPath(PuzzleType type) {
  // With version code 12 the Stack file is "main_stack12.snapshot", so a new version code no
  // longer finds the snapshots of the old one.
  return engine::Storage::PersistentDataPath().string() + SnapshotStem(type) +
         std::to_string(ProjectConfig::VERSION_CODE) + ".snapshot";
}

bool PuzzleManager::SaveSnapshot(PuzzleType type, const BasePuzzleData& data) {
  return FileUtilEx::WriteJSON(SnapshotPath(type), data.ToSnapshot(), true);
}

std::optional<Nivra::Json> PuzzleManager::ReadSnapshot(PuzzleType type) {
  return FileUtilEx::ReadJSON(SnapshotPath(type), true);
}

void PuzzleManager::ClearSnapshot(PuzzleType type) { FileUtilEx::DelFile(SnapshotPath(type)); }

int PuzzleManager::TryGetSnapshotLevelId(PuzzleType type) {
  auto json = ReadSnapshot(type);
  if (!json || !json->is_object()) return -1;
  auto it = json->find("id");
  // The type is tested before the conversion: an "id" stored as the text "5" or as 5.0 gives -1.
  if (it == json->end() || !it->is_number_integer()) return -1;
  return it->get<int>();
}

std::optional<Nivra::Json> PuzzleManager::LoadJSONObject(Nivra::Asset& bundle, const std::string& name, bool encrypt) {
  auto asset = bundle.Load<Nivra::TextAsset>(name);
  if (!asset) return std::nullopt;
  // Both branches produce a separate buffer, so the bundle's own bytes stay unchanged and the
  // asset can be loaded again.
  auto bytes = encrypt ? XOREncryption::EncryptorDecryptor::EncryptDecryptBytes(
                             asset->bytes(), XOREncryption::EncryptorDecryptor::SaveMask())
                       : std::vector<uint8_t>(asset->bytes().begin(), asset->bytes().end());
  std::string error;
  auto json = JsonText::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
  if (!json) engine::Log::Error(kTag, "asset " + name + " is not JSON: " + error);
  return json;
}

std::unique_ptr<WordSet> PuzzleManager::LoadWordSet(Nivra::Asset& bundle, const std::string& name) {
  auto asset = bundle.Load<Nivra::TextAsset>(name);
  if (!asset) return nullptr;
  auto bytes = asset->bytes();
  // The view points into the asset, and this function's hold on it ends at the return, so WordSet
  // has to take what it needs while it is being built.
  return std::make_unique<WordSet>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::unique_ptr<StackBinaryLevelsData> PuzzleManager::LoadBinaryLevelsData(Nivra::Asset& bundle,
                                                                           const std::string& name, bool encrypt,
                                                                           std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<StackBinaryLevelsData> {
    engine::Log::Error(kTag, "level file " + name + ": " + why);
    if (error) *error = why;
    return nullptr;
  };
  auto asset = bundle.Load<Nivra::TextAsset>(name);
  if (!asset) return fail("not in the bundle");
  // The entry is shared with the bundle: one pass copies and unscrambles it.
  const auto bytes = encrypt ? XOREncryption::EncryptorDecryptor::EncryptDecryptBytes(
                                   asset->bytes(), XOREncryption::EncryptorDecryptor::SaveMask())
                             : std::vector<uint8_t>(asset->bytes().begin(), asset->bytes().end());
  auto table = std::make_unique<StackBinaryLevelsData>();
  int index = 0;
  // A table that fails part-way is dropped whole, so callers see either a complete level table or
  // null.
  if (!table->ReadFromBinary(bytes, index)) return fail("damaged, or scrambled with another mask");
  return table;
}
