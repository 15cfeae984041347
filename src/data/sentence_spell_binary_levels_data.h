#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/base_binary_level_data.h"

// One small level of a sentence-spell level. Byte layout: target (text), total (int), c (int)
// then c texts of ctrls, b (int) then b ints of blanks. A count of 0 or less leaves its list
// absent (written back as 0, and as an empty array in JSON).
class SpellBinaryLevelData : public BaseBinaryLevelData {
 public:
  std::string target;
  int32_t total = 0;
  std::optional<std::vector<std::string>> ctrls;
  std::optional<std::vector<int32_t>> blanks;

  bool ReadFromBinary(BinaryUtils::View bytes, int& index) override;
  void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const override;
  // {"target", "total", "ctrls", "blanks"}
  std::optional<Nivra::Json> ToJSON() const override;
  void FromJSON(const Nivra::Json& json) override;
};

// A sentence-spell level: type (int), symbol, sentence (texts), n (int), then n small levels.
class SentenceSpellBinaryLevelData : public BaseBinaryLevelData {
 public:
  int32_t type = 0;
  std::string symbol;
  std::string sentence;
  std::vector<SpellBinaryLevelData> smallLevels;

  bool ReadFromBinary(BinaryUtils::View bytes, int& index) override;
  void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const override;
  // {"type", "symbol", "sentence", "smallLevels"}
  std::optional<Nivra::Json> ToJSON() const override;
  void FromJSON(const Nivra::Json& json) override;
};

class SentenceSpellBinaryLevelsData : public BinaryLevelsTable<SentenceSpellBinaryLevelData> {};
