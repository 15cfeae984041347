#pragma once

#include <string>
#include <vector>

#include "data/base_binary_level_data.h"

// One Connect level: the wheel's letters and the answers, each "word:coin".
// Byte layout: letters (text), n (int), then n answers (texts).
class ConnectBinaryLevelData : public BaseBinaryLevelData {
 public:
  std::string letters;
  std::vector<std::string> answers;

  bool ReadFromBinary(BinaryUtils::View bytes, int& index) override;
  void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const override;
  // {"letters", "answers"}
  std::optional<Nivra::Json> ToJSON() const override;
  void FromJSON(const Nivra::Json& json) override;
};

class ConnectBinaryLevelsData : public BinaryLevelsTable<ConnectBinaryLevelData> {};
