#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/binary_utils.h"
#include "core/jsd_utils.h"

// One level record of a level file. Reading and writing share the caller's position, which
// advances past what was handled; a writer may replace the buffer with a larger one. A read that
// runs out of bytes or meets a damaged count returns false (the record's content is then
// unspecified and the caller drops it).
class BaseBinaryLevelData {
 public:
  virtual ~BaseBinaryLevelData() = default;
  virtual bool ReadFromBinary(BinaryUtils::View bytes, int& index) { return true; }
  virtual void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const {}
  virtual std::optional<Nivra::Json> ToJSON() const { return std::nullopt; }
  virtual void FromJSON(const Nivra::Json& json) {}
};

// One level file: level records keyed by the level number's decimal text.
class BaseBinaryLevelsData {
 public:
  virtual ~BaseBinaryLevelsData() = default;
  virtual void AddLevelData(const std::string& level, const BaseBinaryLevelData& record) {}
  virtual bool ReadFromBinary(BinaryUtils::View bytes, int& index) { return true; }
  virtual void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const {}
};

// Level records by key in insertion order, so that writing a read file gives its bytes back.
// Setting a key that is there replaces its record in place. Each key is held once: the lookup
// table holds the entries' positions, not copies of their keys.
template <class Record>
class LevelsMap {
 public:
  using Entry = std::pair<std::string, Record>;

  void Set(std::string key, Record record) {
    if (entries_.size() + 1 > slots_.size() / 2) Rehash(std::max<size_t>(16, slots_.size() * 2));
    uint32_t& slot = slots_[Probe(key)];
    if (slot != kFree) {
      entries_[slot].second = std::move(record);
      return;
    }
    slot = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back(std::move(key), std::move(record));
  }
  const Record* Find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const uint32_t slot = slots_[Probe(key)];
    return slot == kFree ? nullptr : &entries_[slot].second;
  }
  // Room for count records without growing.
  void reserve(size_t count) {
    entries_.reserve(count);
    if (count + 1 > slots_.size() / 2) Rehash(std::bit_ceil((count + 1) * 2));
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    slots_.clear();
  }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  static constexpr uint32_t kFree = std::numeric_limits<uint32_t>::max();

  // The slot holding key's position, or the free slot where it would go.
  size_t Probe(std::string_view key) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = std::hash<std::string_view>{}(key)&mask;; i = (i + 1) & mask) {
      if (slots_[i] == kFree || entries_[slots_[i]].first == key) return i;
    }
  }
  void Rehash(size_t slotCount) {
    slots_.assign(slotCount, kFree);
    for (size_t e = 0; e < entries_.size(); ++e) slots_[Probe(entries_[e].first)] = static_cast<uint32_t>(e);
  }

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // positions in entries_, a power of two long, at most half full
};

// The layout every mode's level file shares: a count, then count times a key text and a record.
template <class Record>
class BinaryLevelsTable : public BaseBinaryLevelsData {
 public:
  LevelsMap<Record> levelsData;

  // A record of another class stores an empty record under the key.
  void AddLevelData(const std::string& level, const BaseBinaryLevelData& record) override {
    const auto* typed = dynamic_cast<const Record*>(&record);
    levelsData.Set(level, typed ? *typed : Record{});
  }

  // A repeated key keeps the record read last; bytes after the last record are ignored. A failed
  // read leaves the table empty.
  bool ReadFromBinary(BinaryUtils::View bytes, int& index) override {
    const int start = index;
    auto count = BinaryUtils::ReadInt(bytes, index);
    // Each level takes at least a key count and one int of its record.
    bool ok = count && BinaryUtils::CountFits(bytes, index, *count, 8);
    if (ok) levelsData.reserve(levelsData.size() + static_cast<size_t>(*count));
    for (int32_t i = 0; ok && i < *count; ++i) {
      auto key = BinaryUtils::ReadString(bytes, index);
      Record record;
      ok = key && record.ReadFromBinary(bytes, index);
      if (ok) levelsData.Set(std::move(*key), std::move(record));
    }
    if (!ok) {
      levelsData.clear();
      index = start;
    }
    return ok;
  }

  void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const override {
    BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(levelsData.size()));
    for (const auto& [key, record] : levelsData) {
      BinaryUtils::WriteString(buffer, index, key);
      record.WriteToBinary(buffer, index);
    }
  }

  // The file's bytes exactly (the buffer's slack cut off).
  BinaryUtils::Bytes ToBytes() const {
    BinaryUtils::Bytes buffer;
    int index = 0;
    WriteToBinary(buffer, index);
    buffer.resize(static_cast<size_t>(index));
    return buffer;
  }
};

// Readers of the records' JSON forms: a missing key or a node of another kind gives 0, "" or an
// empty list, as a level record has no earlier value worth keeping.
namespace level_json {
int32_t Int(const Nivra::Json& json, std::string_view key);
std::string Text(const Nivra::Json& json, std::string_view key);
std::vector<int32_t> Ints(const Nivra::Json& json, std::string_view key);
std::vector<std::string> Texts(const Nivra::Json& json, std::string_view key);
Nivra::Json IntArray(const std::vector<int32_t>& values);
Nivra::Json TextArray(const std::vector<std::string>& values);
}  // namespace level_json

// Reads `count` then that many items, refusing a negative count or one the bytes cannot hold.
bool ReadIntList(BinaryUtils::View bytes, int& index, std::vector<int32_t>& out, int32_t count);
bool ReadTextList(BinaryUtils::View bytes, int& index, std::vector<std::string>& out, int32_t count);
