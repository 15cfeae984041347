#pragma once

#include <string>
#include <vector>

#include "data/base_binary_level_data.h"

// One Stack level: the desk's layout controls, the title line and the answers. Byte layout:
// freeNum, maxCols, freeReverseRate, reverseRate (ints), sentence (text), n (int), then n times an
// answer (text) followed by its reverse flag (int: 1 = may be laid reversed).
class StackBinaryLevelData : public BaseBinaryLevelData {
 public:
  int32_t freeNum = 0;
  int32_t maxCols = 0;
  int32_t freeReverseRate = 0;
  int32_t reverseRate = 0;
  std::string sentence;
  std::vector<std::string> answers;
  std::vector<int32_t> reverse;

  bool ReadFromBinary(BinaryUtils::View bytes, int& index) override;
  // reverse is written entry by entry beside answers: a missing entry is written as 0 (never
  // reversed) and surplus ones are dropped, so the file always reads back.
  void WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const override;
  // {"freeNum", "maxCols", "freeReverseRate", "reverseRate", "sentence", "answers", "reverse"}:
  // the names of the play state's level fields, so the record initialises it directly.
  std::optional<Nivra::Json> ToJSON() const override;
  void FromJSON(const Nivra::Json& json) override;
};

// The Stack level file ("main_stack_levels").
class StackBinaryLevelsData : public BinaryLevelsTable<StackBinaryLevelData> {};
