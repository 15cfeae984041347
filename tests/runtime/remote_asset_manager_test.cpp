/*
 * Runs the remote asset manager against a loopback HTTP server: a manifest in a temporary
 * streaming-assets folder names one bundle and its content hash, and the tests follow that bundle
 * through download, cache, refusal and display as a background. The fixture's constructor puts the
 * server, the origin override and the manifest in place, so a test only calls Start, which runs
 * Init to its answer, and then WaitForDownloads, which steps frames until the loader is idle. The
 * manifest's hash is taken from good_ while the server hands out served_, so a test makes a
 * mismatch by changing served_ alone.
 */
#include "runtime/remote_asset_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "core/asset_bundle_file.h"
#include "core/deploy_settings.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_2d.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"
#include "framework/asset_loader.h"
#include "framework/content_hash.h"
#include "runtime/bg_manager.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A bundle holding one 6 x 4 picture named `resource`, as the content pipeline packs a skin.
std::string SkinBundle(const std::string& name, const std::string& resource, engine::Color colour) {
  // The size matters to the background test, which tells this picture from the 8 x 8 fallback
  // sprite by it.
  engine::Texture2D picture(6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) picture.SetPixel(x, y, colour);
  }
  Nivra::AssetBundle bundle(name);
  bundle.Add(resource, Nivra::AssetBundle::EntryKind::Bytes, picture.EncodeToPNG());
  BinaryUtils::Bytes bytes;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_TRUE(AssetBundleFile::Write(bundle, bytes));
  return std::string(bytes.begin(), bytes.end());
}

class RemoteAssetManagerTest : public qmtest::CoreSceneTest {
 protected:
  RemoteAssetManagerTest() {
    AssetBundleFile::Install();
    // The path is process-wide, so the old one is kept for the destructor to put back.
    previousAssets_ = engine::Storage::StreamingAssetsPath();
    engine::Storage::SetStreamingAssetsPath(assets_.Path());
    // The 7 is the manifest's `__version` and the last part is the bundle name; both must agree
    // with WriteManifest or the download finds no route. The handler reads served_ when a request
    // comes, so a test may still swap the bundle after this constructor.
    server_.server().Get("/nivra/quill_moor/assets/7/android/bg_test",
                         [this](const httplib::Request&, httplib::Response& res) {
                           ++requests_;
                           res.set_content(served_, "application/octet-stream");
                         });
    server_.Start();
    // The setting's value carries its own double quotes around the URL, here and in the
    // destructor.
    DeploySettings::SetOverrideForTesting("otaServerOrigin", "\"" + server_.Url("") + "\"");
    good_ = SkinBundle("bg_test", "Map_BG_TEST_1", engine::Color(0, 0.5f, 1, 1));
    served_ = good_;
    WriteManifest(Nivra::ContentHash(good_).ToString());
  }
  ~RemoteAssetManagerTest() override {
    // served_ and requests_ are declared after server_, so they are destroyed before it. Stopping
    // here keeps the handler from running against members that are gone.
    server_.Stop();
    DeploySettings::SetOverrideForTesting("otaServerOrigin", "\"https://cdn.quillmoor.plumex.example\"");
    engine::Storage::SetStreamingAssetsPath(previousAssets_);
  }

  void WriteManifest(const std::string& hash) {
    const fs::path path = assets_.Path() / "Resources" / RemoteAssetManager::MANIFEST_PATH;
    fs::create_directories(path.parent_path());
    // The raw string ends with the quote that opens the hash, and the ordinary literal closes it:
    // hash H gives {"__version": "7", "assets": {"bg_test": "H"}}. A failed ASSERT leaves only
    // this function, so the constructor would still go on.
    ASSERT_TRUE(engine::AtomicWriteFile(path, R"({"__version": "7", "assets": {"bg_test": ")" + hash + "\"}}",
                                        engine::FileAccess::Shared));
  }
  // The skin whose background is the picture in the served bundle.
  static BGInfo RemoteSkin() {
    BGInfo remote;
    remote.id = 30;
    remote.resourceName = "Map_BG_TEST_1";
    remote.ota = true;
    remote.bundle = "bg_test";
    return remote;
  }
  // Init, answered; then the download's end.
  RemoteAssetManager* Start() {
    // The callback writes to these locals by reference, so the answer has to come before this
    // returns. The download itself may still be running then.
    bool answered = false, ok = false;
    RemoteAssetManager* manager = RemoteAssetManager::Instance();
    manager->Init([&](bool result) {
      answered = true;
      ok = result;
    });
    EXPECT_TRUE(qmtest::PollUntil([&] { return answered; }, [this] { Step(); }));
    EXPECT_TRUE(ok);
    return manager;
  }
  // Idle means nothing queued and nothing in transfer. It does not mean success: a refused
  // download ends the same way.
  bool DownloadEnded() const {
    return Nivra::Asset::Loader::Instance()->PendingCount() == 0 &&
           Nivra::Asset::Loader::Instance()->DownloadingCount() == 0;
  }
  void WaitForDownloads() {
    EXPECT_TRUE(qmtest::PollUntil([this] { return DownloadEnded(); }, [this] { Step(); }));
  }
  // Drops the state in memory but leaves the files on disk, so the next Start knows only what the
  // cache folder holds. Manager pointers taken earlier are stale afterwards and must be fetched
  // again.
  static void Restart() {
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
  }

  qmtest::TempDir assets_;
  fs::path previousAssets_;
  qmtest::LoopbackHttpServer server_;
  // Written by the server's handler and read by the test's thread, hence atomic.
  std::atomic<int> requests_{0};
  std::string good_;
  std::string served_;
  qmtest::LogRecorder log_;
};

TEST_F(RemoteAssetManagerTest, DownloadsAMissingBundleOnceAndFindsItCachedAfterARestart) {
  RemoteAssetManager* manager = Start();
  EXPECT_TRUE(log_.Contains("download asset: " + server_.Url("/nivra/quill_moor/assets/7/android/bg_test")));
  EXPECT_FALSE(manager->IsBundleDownloaded("bg_test"));  // still on its way
  WaitForDownloads();
  EXPECT_TRUE(manager->IsBundleDownloaded("bg_test"));
  // A name the manifest does not list answers false instead of failing.
  EXPECT_FALSE(manager->IsBundleDownloaded("not_listed"));
  std::vector<std::string> names;
  std::vector<bool> states;
  manager->GetAssetsState(names, states);
  EXPECT_EQ(names, std::vector<std::string>{"bg_test"});
  EXPECT_EQ(states, std::vector<bool>{true});

  Restart();
  log_.Clear();
  manager = Start();
  EXPECT_TRUE(log_.Contains("asset already exist: "));
  EXPECT_FALSE(log_.Contains("download asset"));
  EXPECT_TRUE(manager->IsBundleDownloaded("bg_test"));
  // Still the one request of the first run: the second run was served from the cache folder alone.
  EXPECT_EQ(requests_.load(), 1);

  manager->ClearAllCacheAssets();
  EXPECT_FALSE(manager->IsBundleDownloaded("bg_test"));
}

TEST_F(RemoteAssetManagerTest, BundleWhoseBytesDoNotMatchTheManifestIsRefused) {
  // Same bundle name and resource name, only the colour differs, so nothing but the content hash
  // can give it away.
  served_ = SkinBundle("bg_test", "Map_BG_TEST_1", engine::Color(1, 0, 0, 1));  // a different bundle
  RemoteAssetManager* manager = Start();
  WaitForDownloads();
  EXPECT_FALSE(manager->IsBundleDownloaded("bg_test"));
  EXPECT_TRUE(log_.Contains("does not match its manifest hash"));
  EXPECT_FALSE(log_.Contains("download success"));
  const fs::path cacheDir = Nivra::Asset::Loader::CacheFolder() / "bg_test";
  // Either the folder was never made or it is empty; both mean the refused bytes were not kept.
  EXPECT_TRUE(!fs::exists(cacheDir) || fs::is_empty(cacheDir));

  // `ok` starts as true so that false can only have come from the callback.
  bool answered = false, ok = true;
  manager->LoadAsset("bg_test", [&](bool result, std::shared_ptr<Nivra::Asset>) {
    answered = true;
    ok = result;
  });
  EXPECT_TRUE(qmtest::PollUntil([&] { return answered; }, [this] { Step(); }));
  EXPECT_FALSE(ok);
}

TEST_F(RemoteAssetManagerTest, CachedBundleChangedOnDiskIsDiscarded) {
  RemoteAssetManager* manager = Start();
  WaitForDownloads();
  ASSERT_TRUE(manager->IsBundleDownloaded("bg_test"));
  // A cached bundle lies under its bundle name, in a file named by its content hash.
  const fs::path cached = Nivra::Asset::Loader::CacheFolder() / "bg_test" / Nivra::ContentHash(good_).ToString();
  std::string changed = good_;
  // XOR with a non-zero value is certain to change the byte, and the length stays the same, so a
  // size check would not notice.
  changed[changed.size() - 1] ^= 0x5A;
  ASSERT_TRUE(engine::AtomicWriteFile(cached, changed, engine::FileAccess::OwnerOnly));
  // The question itself checks the content and removes the bad file, which is why the file is
  // looked for only afterwards.
  EXPECT_FALSE(manager->IsBundleDownloaded("bg_test"));
  EXPECT_FALSE(fs::exists(cached));
}

TEST_F(RemoteAssetManagerTest, MissingManifestAnswersFalseAndLoadsNothing) {
  // The constructor has written the manifest already; it has to go before Init reads it.
  fs::remove(assets_.Path() / "Resources" / RemoteAssetManager::MANIFEST_PATH);
  bool answered = false, ok = true;
  RemoteAssetManager* manager = RemoteAssetManager::Instance();
  manager->Init([&](bool result) {
    answered = true;
    ok = result;
  });
  Step(2);
  ASSERT_TRUE(answered);
  EXPECT_FALSE(ok);
  bool loaded = true;
  // Without a manifest the callback runs inside the call: `loaded` is read below with no frame
  // stepped in between.
  manager->LoadAsset("bg_test", [&](bool result, std::shared_ptr<Nivra::Asset>) { loaded = result; });
  EXPECT_FALSE(loaded);
  std::vector<std::string> names;
  std::vector<bool> states;
  manager->GetAssetsState(names, states);
  EXPECT_TRUE(names.empty());
}

// A skin whose background is remote shows the downloaded picture, and its bundle is given back when
// another background replaces it.
TEST_F(RemoteAssetManagerTest, RemoteSkinShowsItsPictureAndReleasesItsBundleWhenItGoes) {
  // The local background needs a template to be built from when it replaces the remote one.
  engine::Resources::RegisterTemplate(
      std::string(BGManager::BACKGROUND_PATH) + BGManager::DEFAULT_BG, [](engine::Transform* parent) {
        engine::GameObject* go = engine::GameObject::Create(BGManager::DEFAULT_BG, parent);
        go->AddComponent<engine::SpriteRenderer>()->SetSprite(engine::Sprite::Create("fallback", 8, 8));
        return go;
      });
  RemoteAssetManager* manager = Start();
  WaitForDownloads();
  ASSERT_TRUE(manager->IsBundleDownloaded("bg_test"));

  const BGInfo remote = RemoteSkin();
  BGManager* bg = BGManager::Instance();
  bool done = false;
  bg->ChangeToBackgroud(remote, BGChangeAnimType::Immediately, [&](const BGInfo&) { done = true; });
  EXPECT_TRUE(qmtest::PollUntil([&] { return done; }, [this] { Step(); }));
  ASSERT_NE(bg->CurrentBgGo(), nullptr);
  EXPECT_EQ(bg->CurrentBgGo()->name(), "Map_BG_TEST_1");
  auto* renderer = bg->CurrentBgGo()->GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(renderer && renderer->sprite());
  EXPECT_EQ(renderer->sprite()->size(), engine::Vector2(6, 4));
  EXPECT_EQ(BGManager::LiveBundleHandles(), 1);

  BGInfo local;
  local.id = 1;
  local.resourceName = BGManager::DEFAULT_BG;
  done = false;
  bg->ChangeToBackgroud(local, BGChangeAnimType::Immediately, [&](const BGInfo&) { done = true; });
  EXPECT_TRUE(qmtest::PollUntil([&] { return done; }, [this] { Step(); }));
  // One more frame lets the replaced background go before the handles and loaded bundles are
  // counted.
  Step();
  EXPECT_EQ(BGManager::LiveBundleHandles(), 0);
  EXPECT_EQ(Nivra::Asset::Loader::Instance()->LoadedCount(), 0u);
  engine::Resources::UnregisterTemplate(std::string(BGManager::BACKGROUND_PATH) + BGManager::DEFAULT_BG);
}

// Hiding the skin preview while its bundle still loads must not leave the bundle loaded for the run.
TEST_F(RemoteAssetManagerTest, APreviewHiddenWhileItsBundleLoadsGivesTheBundleBack) {
  RemoteAssetManager* manager = Start();
  WaitForDownloads();
  ASSERT_TRUE(manager->IsBundleDownloaded("bg_test"));
  const BGInfo remote = RemoteSkin();
  BGManager* bg = BGManager::Instance();
  int previews = 0;
  bg->ShowPreviewBg(remote, [&](std::shared_ptr<engine::RenderTexture>) { ++previews; });
  // No frame is stepped between showing and hiding, so the load is still open here. The ten frames
  // below give its late result time to arrive and be given back.
  bg->HidePreviewBG();
  Step(10);
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(BGManager::LiveBundleHandles(), 0);
  EXPECT_EQ(Nivra::Asset::Loader::Instance()->LoadedCount(), 0u);
  EXPECT_EQ(bg->previewBgRoot->childCount(), 0);
}

}  // namespace
