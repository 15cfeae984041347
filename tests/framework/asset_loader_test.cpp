/*
 * Checks how the loader reads bundles from streaming assets, downloads them, caches them by
 * version and shares them as counted handles. The fixture replaces the bundle decoder and the
 * fetcher, so no network is used: a download is queued, Step starts it, the test replies through
 * Answer, and a further Step reports to the callback. Decoder, fetcher and streaming path are
 * global settings, which the fixture resets at its end.
 */
#include "framework/asset_loader.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/storage.h"
#include "support/log_recorder.h"
#include "support/scene_fixture.h"

namespace {

using Nivra::Asset;
using Nivra::AssetBundle;
using Nivra::Hash128;
using Loader = Nivra::Asset::Loader;

// A stand-in format: "B:" followed by the one entry "data".
std::shared_ptr<AssetBundle> FakeDecode(std::span<const std::uint8_t> bytes, std::string* error) {
  // The size is tested first, so input shorter than two bytes is refused before either byte is
  // read.
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != ':') {
    *error = "not a fake bundle";
    return nullptr;
  }
  auto bundle = std::make_shared<AssetBundle>("fake");
  // Everything after the two-byte prefix becomes the entry: "B:hello" yields "hello", and "B:"
  // alone yields an empty one.
  bundle->Add("data", AssetBundle::EntryKind::Text, {bytes.begin() + 2, bytes.end()});
  return bundle;
}

class AssetLoaderTest : public qmtest::SceneTest {
 protected:
  // The initializer runs before the body, so the old path is saved before it is replaced. The
  // temporary folder is declared earlier and therefore already exists when the body uses it.
  AssetLoaderTest() : savedStreaming_(engine::Storage::StreamingAssetsPath()) {
    engine::Storage::SetStreamingAssetsPath(streaming_.Path());
    AssetBundle::SetFormat(&FakeDecode);
    Loader::SetFetcher([this](const std::string& url, int timeout, std::function<void(Loader::FetchResult)> done) {
      // Nothing is sent here. The fetch is only recorded, and its download stays open until the
      // test calls the stored function.
      fetches.push_back({url, timeout, std::move(done)});
    });
  }
  ~AssetLoaderTest() override {
    // The installed fetcher captures this fixture, so it has to be removed before the object is
    // gone.
    Loader::SetFetcher(nullptr);
    AssetBundle::SetFormat(nullptr);
    engine::Storage::SetStreamingAssetsPath(savedStreaming_);
  }

  void WriteStreaming(const std::string& name, const std::string& content) {
    ASSERT_TRUE(engine::AtomicWriteFile(streaming_.Path() / name, content));
  }
  // Returns a copy, which stays valid after the handle is unloaded. The bundle must contain
  // "data", because the loaded object is dereferenced without a check.
  std::string Text(const std::shared_ptr<Asset>& ast) { return ast->Load<Nivra::TextAsset>("data")->text(); }
  // The index counts fetches in the order they were started, so a Step must have started that
  // fetch before it can be answered.
  void Answer(std::size_t i, bool ok, std::string bytes) {
    fetches[i].done(Loader::FetchResult{ok, std::move(bytes), ok ? "" : "HTTP/1.1 404 Not Found"});
  }

  struct Fetch {
    std::string url;
    int timeout;
    std::function<void(Loader::FetchResult)> done;
  };
  std::vector<Fetch> fetches;
  qmtest::TempDir streaming_;
  std::filesystem::path savedStreaming_;
  Hash128 h1{0, 1};
  Hash128 h2{0, 2};
};

TEST_F(AssetLoaderTest, OneNameIsOneCountedHandle) {
  WriteStreaming("a.bundle", "B:hello");
  Loader* loader = Loader::Instance();
  std::vector<std::shared_ptr<Asset>> got;
  auto keep = [&got](bool ok, std::shared_ptr<Asset> ast) {
    ASSERT_TRUE(ok);
    got.push_back(ast);
  };
  loader->LoadStreamingAssetsAsync("a.bundle", keep);
  Step();
  // The bundle is already loaded, so this call reports at once: the count of 2 is checked without
  // another Step.
  loader->LoadStreamingAssetsAsync("a.bundle", keep);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[0]->RefCount(), 2);
  EXPECT_EQ(got[0]->Location(), Asset::AssetLocation::STREAMING_ASSETS);
  EXPECT_EQ(got[0]->GetAllAssetNames(), std::vector<std::string>{"data"});
  EXPECT_TRUE(got[0]->HasAssetName("data"));
  EXPECT_FALSE(got[0]->HasAssetName("Data"));
  auto text = got[0]->Load<Nivra::TextAsset>("data");
  EXPECT_EQ(text->text(), "hello");

  // Holds the bundle separately, because the handle gives up its own pointer on the last unload
  // and IsUnloaded could not be asked through it.
  auto bundle = got[0]->Bundle();
  // Both entries are the same handle. This call lowers the count from 2 to 1 and leaves the bundle
  // loaded; the second reaches 0 and releases it.
  loader->Unload(got[0], true);
  EXPECT_FALSE(bundle->IsUnloaded());
  EXPECT_EQ(loader->LoadedCount(), 1u);
  loader->Unload(got[1], true);
  EXPECT_TRUE(bundle->IsUnloaded());
  EXPECT_TRUE(text->IsUnloaded()) << "objects loaded from it go with it";
  EXPECT_EQ(loader->LoadedCount(), 0u);
  // The test still owns the handle object, which is now empty: it has no name and no bundle.
  EXPECT_EQ(got[0]->Name(), "");
  EXPECT_EQ(got[0]->Bundle(), nullptr);
}

TEST_F(AssetLoaderTest, AMissingOrForeignStreamingBundleFailsOnce) {
  qmtest::LogRecorder log;
  WriteStreaming("bad.bundle", "garbage");
  int calls = 0;
  auto count = [&calls](bool ok, std::shared_ptr<Asset> ast) {
    ++calls;
    EXPECT_FALSE(ok);
    EXPECT_EQ(ast, nullptr);
  };
  Loader::Instance()->LoadStreamingAssetsAsync("missing.bundle", count);
  Loader::Instance()->LoadStreamingAssetsAsync("bad.bundle", count);
  // A path that leaves the streaming folder is reported in the same way as a missing file.
  Loader::Instance()->LoadStreamingAssetsAsync("../escape.bundle", count);
  // The additional frames would reveal a request that reports its failure twice.
  Step(3);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Loader::Instance()->LoadedCount(), 0u);
}

TEST_F(AssetLoaderTest, DownloadQueueStartsThreeAFrameAndNoneWhileMoreThanTwoRun) {
  Loader* loader = Loader::Instance();
  std::vector<std::string> finished;
  // The order is mixed to show that the lowest number starts first: 5, 1, 3, 4, 2 begins with 1, 2
  // and 3.
  const int priorities[] = {5, 1, 3, 4, 2};
  for (int p : priorities) {
    const std::string url = "http://127.0.0.1/b" + std::to_string(p) + ".bundle";
    loader->Download(
        url, Hash128{0, static_cast<std::uint64_t>(p)},
        [&finished, url, loader](bool ok, std::shared_ptr<Asset> ast) {
          if (ok) finished.push_back(url);
          loader->Unload(ast, true);
        },
        30, p);
  }
  // Download only queues; no fetch is started before the next frame.
  EXPECT_EQ(loader->PendingCount(), 5u);
  Step();
  ASSERT_EQ(fetches.size(), 3u);
  EXPECT_EQ(fetches[0].url, "http://127.0.0.1/b1.bundle");
  EXPECT_EQ(fetches[1].url, "http://127.0.0.1/b2.bundle");
  EXPECT_EQ(fetches[2].url, "http://127.0.0.1/b3.bundle");
  EXPECT_EQ(fetches[0].timeout, 30);
  // Three running downloads are more than two, so the remaining two keep waiting however many
  // frames pass.
  Step(3);
  EXPECT_EQ(fetches.size(), 3u);
  EXPECT_EQ(loader->DownloadingCount(), 3u);

  Answer(1, true, "B:two");
  Step();  // the download reports in this frame
  EXPECT_EQ(finished, std::vector<std::string>{"http://127.0.0.1/b2.bundle"});
  EXPECT_EQ(loader->DownloadingCount(), 2u);
  EXPECT_EQ(fetches.size(), 3u);
  Step();  // and the remaining two start in the next
  ASSERT_EQ(fetches.size(), 5u);
  EXPECT_EQ(fetches[3].url, "http://127.0.0.1/b4.bundle");
  EXPECT_EQ(fetches[4].url, "http://127.0.0.1/b5.bundle");
  // The limit is tested before a batch and not for each download: 2 running is not more than two,
  // so both waiting ones start and 2 + 2 gives 4.
  EXPECT_EQ(loader->DownloadingCount(), 4u);
  EXPECT_EQ(loader->PendingCount(), 0u);
}

TEST_F(AssetLoaderTest, DownloadsAreKeyedByBundleAndHash) {
  Loader* loader = Loader::Instance();
  std::vector<std::shared_ptr<Asset>> held;
  auto keep = [&held](bool ok, std::shared_ptr<Asset> ast) {
    ASSERT_TRUE(ok);
    held.push_back(ast);
  };
  loader->Download("http://127.0.0.1/v/a.bundle", h1, keep);
  loader->Download("http://127.0.0.1/v/b.bundle", h2, keep);
  Step();
  ASSERT_EQ(fetches.size(), 2u);
  Answer(0, true, "B:first");
  Answer(1, true, "B:second");
  Step();
  // The first handle is still held while the second download reports: it must not be handed out.
  ASSERT_EQ(held.size(), 2u);
  EXPECT_NE(held[0], held[1]);
  EXPECT_EQ(Text(held[0]), "first");
  EXPECT_EQ(Text(held[1]), "second");
  EXPECT_EQ(held[0]->Location(), Asset::AssetLocation::CACHE);
  EXPECT_EQ(held[0]->Name(), Loader::DownloadKey("http://127.0.0.1/v/a.bundle", h1));
}

TEST_F(AssetLoaderTest, ADownloadIsCachedAndANewVersionReplacesTheOld) {
  Loader* loader = Loader::Instance();
  const std::string url = "http://127.0.0.1/ota/12/android/bg.bundle";
  int ok = 0;
  auto release = [&ok, loader](bool success, std::shared_ptr<Asset> ast) {
    // A success adds 1 and a failure 0, so the final value of 2 stands for two good downloads.
    ok += success;
    loader->Unload(ast, true);
  };
  loader->Download(url, h1, release);
  Step();
  Answer(0, true, "B:v1");
  Step();
  // The handle was already given back in the callback, so the cached file does not depend on a
  // loaded bundle.
  EXPECT_TRUE(loader->CanLoadFromCache(url, h1));
  EXPECT_FALSE(loader->CanLoadFromCache(url, h2));
  EXPECT_FALSE(loader->CanLoadFromCache(url, Hash128{}));

  loader->Download(url, h2, release);
  Step();
  ASSERT_EQ(fetches.size(), 2u);
  Answer(1, true, "B:v2");
  Step();
  EXPECT_EQ(ok, 2);
  EXPECT_TRUE(loader->CanLoadFromCache(url, h2));
  EXPECT_FALSE(loader->CanLoadFromCache(url, h1)) << "other versions are removed";

  // A cached version is loaded without the network.
  std::string text;
  loader->Load("bg", url, h2, 1, [&](bool success, std::shared_ptr<Asset> ast) {
    ASSERT_TRUE(success);
    text = Text(ast);
  });
  Step(2);
  EXPECT_EQ(text, "v2");
  EXPECT_EQ(fetches.size(), 2u);
}

TEST_F(AssetLoaderTest, FailedAndHostileDownloadsReportFailureOnceAndCacheNothing) {
  qmtest::LogRecorder log;
  Loader* loader = Loader::Instance();
  int failures = 0;
  auto count = [&failures](bool ok, std::shared_ptr<Asset> ast) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(ast, nullptr);
    ++failures;
  };
  bool served = false;
  loader->Download("http://127.0.0.1/x.bundle", h1, count, 30, 1);
  loader->Download("http://127.0.0.1/y.bundle", h1, count, 30, 2);
  loader->Download(
      "http://127.0.0.1/a%2F..%2F..%2Fetc", h1, [&served](bool ok, std::shared_ptr<Asset> ast) { served = ok; }, 30, 3);
  Step();
  ASSERT_EQ(fetches.size(), 3u);
  // Three cases are answered: a failed transfer, bytes that do not decode, and a good bundle whose
  // name cannot be cached.
  Answer(0, false, "");
  Answer(1, true, "not a bundle");
  Answer(2, true, "B:content");
  Step(2);
  // Only the first two downloads use the counting callback, so 2 means one report from each.
  EXPECT_EQ(failures, 2);
  EXPECT_FALSE(loader->CanLoadFromCache("http://127.0.0.1/y.bundle", h1));
  // A name that is no plain file name is served but never cached.
  EXPECT_TRUE(served);
  // Nothing was stored, so not even the folder was created.
  EXPECT_FALSE(std::filesystem::exists(Loader::CacheFolder()));
  // The query is cut off before the name is taken, and a last segment of ".." gives an empty name.
  EXPECT_EQ(Loader::BundleNameOfUrl("http://h/a/b.bundle?x=1"), "b.bundle");
  EXPECT_EQ(Loader::BundleNameOfUrl("http://h/a/.."), "");
}

TEST_F(AssetLoaderTest, AnUnreadableCachedVersionFallsBackToStreamingAssetsWithOneCallback) {
  qmtest::LogRecorder log;
  const std::string url = "http://127.0.0.1/ota/bg.bundle";
  std::filesystem::create_directories(Loader::CacheFolder() / "bg.bundle");
  // The cache keeps a folder per bundle with a file per hash, so this is where the loader looks
  // for version h1. The content lacks the "B:" prefix and FakeDecode rejects it.
  ASSERT_TRUE(engine::AtomicWriteFile(Loader::CacheFolder() / "bg.bundle" / h1.ToString(), "damaged"));
  WriteStreaming("bg.bundle", "B:shipped");
  int calls = 0;
  std::string text;
  Loader::Instance()->LoadFromCacheOrStreamingAssets("bg.bundle", url, h1, [&](bool ok, std::shared_ptr<Asset> ast) {
    ++calls;
    ASSERT_TRUE(ok);
    text = Text(ast);
    EXPECT_EQ(ast->Location(), Asset::AssetLocation::STREAMING_ASSETS);
  });
  Step(4);
  // The failed attempt on the cache is not reported by itself; the caller hears only of the
  // streaming load that follows.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(text, "shipped");
  EXPECT_TRUE(log.Contains("QorAsset load from cache"));
  EXPECT_TRUE(log.Contains("QorAsset load back to streaming assets bg.bundle"));
  EXPECT_FALSE(Loader::Instance()->CanLoadFromCache(url, h1)) << "the damaged version is dropped";
}

TEST_F(AssetLoaderTest, DumpListsQueueDownloadsAndHandles) {
  qmtest::LogRecorder log;
  // No frame is stepped, so the download stays queued and counts as pending, not as running. The 7
  // is its priority, which the dump prints in brackets.
  Loader::Instance()->Download("http://127.0.0.1/q.bundle", h1, nullptr, 30, 7);
  Loader::Instance()->Dump();
  EXPECT_TRUE(log.Contains("Pending 1"));
  EXPECT_TRUE(log.Contains("  [7] http://127.0.0.1/q.bundle"));
  EXPECT_TRUE(log.Contains("Downing 0"));
  EXPECT_TRUE(log.Contains("Loaded 0"));
}

}  // namespace
