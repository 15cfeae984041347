/*
 * Converts one Stack level to and from bytes and JSON. In the bytes each answer is followed by its
 * flag, while in memory and JSON they are two parallel lists joined by position, so reordering one
 * list means reordering the other.
 */
#include "data/stack_binary_levels_data.h"

bool StackBinaryLevelData::ReadFromBinary(BinaryUtils::View bytes, int& index) {
  // The order of these pointers is the byte order, and the writer's list must match it.
  for (int32_t* field : {&freeNum, &maxCols, &freeReverseRate, &reverseRate}) {
    auto v = BinaryUtils::ReadInt(bytes, index);
    if (!v) return false;
    *field = *v;
  }
  auto text = BinaryUtils::ReadString(bytes, index);
  auto count = text ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  // Each answer takes at least its text count and its flag.
  if (!count || !BinaryUtils::CountFits(bytes, index, *count, 8)) return false;
  sentence = std::move(*text);
  for (int32_t i = 0; i < *count; ++i) {
    auto answer = BinaryUtils::ReadString(bytes, index);
    auto flag = answer ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
    if (!flag) return false;
    // Both lists grow together only once text and flag have been read, so a failed read never
    // leaves an answer without its flag.
    answers.push_back(std::move(*answer));
    reverse.push_back(*flag);
  }
  return true;
}

void StackBinaryLevelData::WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const {
  for (int32_t v : {freeNum, maxCols, freeReverseRate, reverseRate}) BinaryUtils::WriteInt(buffer, index, v);
  BinaryUtils::WriteString(buffer, index, sentence);
  BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(answers.size()));
  for (size_t i = 0; i < answers.size(); ++i) {
    BinaryUtils::WriteString(buffer, index, answers[i]);
    // Three answers with a reverse list of just {1} are written with the flags 1, 0, 0.
    BinaryUtils::WriteInt(buffer, index, i < reverse.size() ? reverse[i] : 0);
  }
}

std::optional<Nivra::Json> StackBinaryLevelData::ToJSON() const {
  Nivra::Json json = Nivra::Json::object();
  json["freeNum"] = freeNum;
  json["maxCols"] = maxCols;
  json["freeReverseRate"] = freeReverseRate;
  json["reverseRate"] = reverseRate;
  json["sentence"] = sentence;
  json["answers"] = level_json::TextArray(answers);
  json["reverse"] = level_json::IntArray(reverse);
  return json;
}

void StackBinaryLevelData::FromJSON(const Nivra::Json& json) {
  freeNum = level_json::Int(json, "freeNum");
  maxCols = level_json::Int(json, "maxCols");
  freeReverseRate = level_json::Int(json, "freeReverseRate");
  reverseRate = level_json::Int(json, "reverseRate");
  sentence = level_json::Text(json, "sentence");
  // The two lists are loaded independently and may differ in length here; the writer evens them
  // out.
  answers = level_json::Texts(json, "answers");
  reverse = level_json::Ints(json, "reverse");
}
