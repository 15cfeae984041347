// Level file and save file costs: reading the shipped 3,000-level Stack file, saving and loading a
// document the size of the player's data.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/encryptor_decryptor.h"
#include "core/file_util_ex.h"
#include "core/json_text.h"
#include "data/stack_binary_levels_data.h"
#include "engine/storage.h"
#include "framework/content_hash.h"
#include "support/temp_dir.h"

namespace {

using Nivra::Json;
using XOREncryption::EncryptorDecryptor;

BinaryUtils::Bytes ScrambledStackFile(int levels) {
  StackBinaryLevelsData table;
  for (int i = 1; i <= levels; ++i) {
    StackBinaryLevelData r;
    r.freeNum = 2;
    r.maxCols = 6;
    r.freeReverseRate = 30;
    r.reverseRate = 10;
    r.sentence = "Level " + std::to_string(i) + ": a quiet harbour at the end of the day";
    for (const char* w : {"HARBOUR", "QUIET", "BOAT", "TIDE", "SAIL", "ROPE"}) {
      r.answers.push_back(w);
      r.reverse.push_back(i % 2);
    }
    table.AddLevelData(std::to_string(i), r);
  }
  BinaryUtils::Bytes bytes = table.ToBytes();
  EncryptorDecryptor::EncryptDecryptBytesInPlace(bytes, EncryptorDecryptor::SaveMask());
  return bytes;
}

void BM_ReadStackLevelFile3000(benchmark::State& state) {
  const BinaryUtils::Bytes file = ScrambledStackFile(3000);
  const int mask = EncryptorDecryptor::SaveMask();
  for (auto _ : state) {
    BinaryUtils::Bytes bytes = EncryptorDecryptor::EncryptDecryptBytes(file, mask);
    StackBinaryLevelsData table;
    int index = 0;
    benchmark::DoNotOptimize(table.ReadFromBinary(bytes, index));
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ReadStackLevelFile3000)->Unit(benchmark::kMillisecond);

// About the size of a long-played player's data: profile values, records, skins, orders, stats.
Json PlayerDataSizedDocument() {
  Json doc = Json::object();
  for (int i = 0; i < 40; ++i) doc["field" + std::to_string(i)] = i * 37;
  doc["nickName"] = "Zo\u00eb \u6674";
  Json boosters = Json::object();
  for (int i = 1; i <= 11; ++i) boosters[std::to_string(i)] = i;
  doc["boosters"] = boosters;
  Json passed = Json::array();
  for (int i = 0; i < 300; ++i) passed.push_back(i);
  doc["stackRecord"] = {{"currentLevel", 301}, {"highestLevel", 301}, {"passedSmallLevels", passed}};
  Json skins = Json::array();
  for (int i = 0; i < 30; ++i) skins.push_back(i);
  doc["ownedSkins"] = skins;
  Json orders = Json::array();
  for (int i = 0; i < 40; ++i)
    orders.push_back({{"orderId", "GPA.3312-4411-" + std::to_string(1000 + i)},
                      {"productId", "coins_pack_2"},
                      {"price", 4.99},
                      {"count", 1},
                      {"state", 1}});
  doc["shippedOrders"] = orders;
  Json stats = Json::object();
  for (int i = 0; i < 60; ++i) stats["page_" + std::to_string(i)] = {{"count", i}, {"seconds", i * 12.5}};
  doc["statistics"] = stats;
  return doc;
}

void BM_SavePlayerDataSizedDocument(benchmark::State& state) {
  qmtest::ScopedDataFolder folder;
  const Json doc = PlayerDataSizedDocument();
  const auto path = engine::Storage::PersistentDataPath().string() + "/userdata.dat";
  for (auto _ : state) benchmark::DoNotOptimize(FileUtilEx::WriteJSON(path, doc, true));
  state.counters["bytes"] = static_cast<double>(JsonText::Dump(doc).size());
}
BENCHMARK(BM_SavePlayerDataSizedDocument)->Unit(benchmark::kMicrosecond);

void BM_LoadPlayerDataSizedDocument(benchmark::State& state) {
  qmtest::ScopedDataFolder folder;
  const auto path = engine::Storage::PersistentDataPath().string() + "/userdata.dat";
  if (!FileUtilEx::WriteJSON(path, PlayerDataSizedDocument(), true)) state.SkipWithError("write failed");
  for (auto _ : state) benchmark::DoNotOptimize(FileUtilEx::ReadJSON(path, true));
}
BENCHMARK(BM_LoadPlayerDataSizedDocument)->Unit(benchmark::kMicrosecond);

// The in-memory part of a save (text and scrambling) without the disk.
void BM_ScramblePlayerDataSizedText(benchmark::State& state) {
  const std::string text = JsonText::Dump(PlayerDataSizedDocument());
  for (auto _ : state) benchmark::DoNotOptimize(EncryptorDecryptor::EncryptDecryptUtf8(text, 0x37));
}
BENCHMARK(BM_ScramblePlayerDataSizedText)->Unit(benchmark::kMicrosecond);

// The player's data grown `copies` times (a long-played save, and far beyond): the document's
// fields repeated under numbered keys.
Json ScaledDocument(int copies) {
  const Json one = PlayerDataSizedDocument();
  Json doc = Json::object();
  for (int i = 0; i < copies; ++i) doc["copy" + std::to_string(i)] = one;
  return doc;
}

// The data folder's one reader on a saved file of the document at 1x and 100x its size, as a save
// is read at start: the open, the check of what was opened against the bound, and the bytes.
void BM_ReadDataFileScaled(benchmark::State& state) {
  qmtest::ScopedDataFolder folder;
  const auto path = engine::Storage::PersistentDataPath().string() + "/userdata.dat";
  if (!FileUtilEx::WriteJSON(path, ScaledDocument(static_cast<int>(state.range(0))), true)) {
    state.SkipWithError("write failed");
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto read = engine::ReadFile(path, engine::MAX_DATA_FILE_BYTES);
    if (!read) state.SkipWithError("read failed");
    bytes = read ? read->size() : 0;
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadDataFileScaled)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// A save of the document at 1x, 10x and 100x its size: text, scrambling, the atomic write with its
// flush and the backup. Compare with BM_RawWriteAndFsync at the same size. Goal: within 3x of it.
void BM_SavePlayerDataScaled(benchmark::State& state) {
  qmtest::ScopedDataFolder folder;
  const Json doc = ScaledDocument(static_cast<int>(state.range(0)));
  const auto path = engine::Storage::PersistentDataPath().string() + "/userdata.dat";
  for (auto _ : state) {
    if (!FileUtilEx::WriteJSON(path, doc, true)) state.SkipWithError("the save failed");
  }
  state.counters["bytes"] = static_cast<double>(JsonText::Dump(doc).size());
}
BENCHMARK(BM_SavePlayerDataScaled)->Arg(1)->Arg(10)->Arg(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The in-memory part of a save at those sizes, one step at a time: the JSON text (ours, then the
// JSON library's own writer, whose text ours matches byte for byte), the checksum and the scrambling.
void BM_SaveStepsScaled(benchmark::State& state) {
  const Json doc = ScaledDocument(static_cast<int>(state.range(1)));
  const std::string text = JsonText::Dump(doc);
  std::string buffer;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        buffer.clear();
        JsonText::DumpTo(doc, buffer);
        break;
      case 1: buffer = doc.dump(-1, ' ', false, Json::error_handler_t::replace); break;
      case 2: benchmark::DoNotOptimize(Nivra::ContentHash(text)); break;
      case 3:
        buffer = text;
        benchmark::DoNotOptimize(EncryptorDecryptor::EncryptDecryptUtf8InPlace(buffer, 0, 0x37));
        break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  static const char* const kSteps[] = {"text", "library text", "checksum", "copy and scramble"};
  state.SetLabel(kSteps[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SaveStepsScaled)->ArgsProduct({{0, 1, 2, 3}, {1, 100}})->Unit(benchmark::kMicrosecond);

// The baseline: the same number of bytes written to a new file, flushed, closed and renamed over
// the previous one, with nothing else.
void BM_RawWriteAndFsync(benchmark::State& state) {
  qmtest::ScopedDataFolder folder;
  const std::string bytes = "\xEF\xBB\xBF" + JsonText::Dump(ScaledDocument(static_cast<int>(state.range(0))));
  const auto dir = engine::Storage::PersistentDataPath().string();
  const std::string temp = dir + "/raw.tmp", path = dir + "/raw.dat";
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("the raw write failed");
    }
    if (fd >= 0) ::close(fd);
    ::rename(temp.c_str(), path.c_str());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_RawWriteAndFsync)->Arg(1)->Arg(10)->Arg(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
