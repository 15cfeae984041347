/*
 * Maps a Connect level between its binary layout, its members and its JSON form, reading and
 * writing the fields in the same order.
 */
#include "data/connect_binary_levels_data.h"

bool ConnectBinaryLevelData::ReadFromBinary(BinaryUtils::View bytes, int& index) {
  auto text = BinaryUtils::ReadString(bytes, index);
  // A failed text skips this read, so the one test of count covers both.
  auto count = text ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  if (!count) return false;
  letters = std::move(*text);
  // The list is appended to, so reading into a used record would keep its old answers in front.
  return ReadTextList(bytes, index, answers, *count);
}

void ConnectBinaryLevelData::WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const {
  BinaryUtils::WriteString(buffer, index, letters);
  BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(answers.size()));
  for (const auto& a : answers) BinaryUtils::WriteString(buffer, index, a);
}

std::optional<Nivra::Json> ConnectBinaryLevelData::ToJSON() const {
  Nivra::Json json = Nivra::Json::object();
  json["letters"] = letters;
  json["answers"] = level_json::TextArray(answers);
  return json;
}

void ConnectBinaryLevelData::FromJSON(const Nivra::Json& json) {
  letters = level_json::Text(json, "letters");
  answers = level_json::Texts(json, "answers");
}
