#pragma once

#include <string>
#include <vector>

#include "data/base_binary_level_data.h"

// One Cross level: the wheel's letters, the grid size and the answers, each "x:y:v:word:coin".
// Byte layout: letters (text), width, height (ints), n (int), then n answers (texts).
class CrossBinaryLevelData : public BaseBinaryLevelData {
 public:
  std::string letters;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<std::string> answers;

  bool ReadFromBinary(BinaryUtils::View bytes, int& index) override;
  void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const override;
  // {"letters", "w", "h", "answers"}
  std::optional<Nivra::Json> ToJSON() const override;
  void FromJSON(const Nivra::Json& json) override;
};

class CrossBinaryLevelsData : public BinaryLevelsTable<CrossBinaryLevelData> {};
