/*
 * Maps a Cross level between its binary layout, its members and its JSON form. The binary fields
 * carry no names, so reading and writing must keep the same order.
 */
#include "data/cross_binary_levels_data.h"

bool CrossBinaryLevelData::ReadFromBinary(BinaryUtils::View bytes, int& index) {
  auto text = BinaryUtils::ReadString(bytes, index);
  auto w = text ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  auto h = w ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  // Each read runs only if the one before it succeeded, so an empty count stands for a failure
  // anywhere in the header, and the members are still untouched then.
  auto count = h ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  if (!count) return false;
  letters = std::move(*text);
  width = *w;
  height = *h;
  return ReadTextList(bytes, index, answers, *count);
}

void CrossBinaryLevelData::WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const {
  BinaryUtils::WriteString(buffer, index, letters);
  BinaryUtils::WriteInt(buffer, index, width);
  BinaryUtils::WriteInt(buffer, index, height);
  BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(answers.size()));
  for (const auto& a : answers) BinaryUtils::WriteString(buffer, index, a);
}

std::optional<Nivra::Json> CrossBinaryLevelData::ToJSON() const {
  Nivra::Json json = Nivra::Json::object();
  json["letters"] = letters;
  json["w"] = width;
  json["h"] = height;
  json["answers"] = level_json::TextArray(answers);
  return json;
}

void CrossBinaryLevelData::FromJSON(const Nivra::Json& json) {
  // These keys must match the ones ToJSON writes; a misspelt "w" would silently load a width of 0.
  letters = level_json::Text(json, "letters");
  width = level_json::Int(json, "w");
  height = level_json::Int(json, "h");
  answers = level_json::Texts(json, "answers");
}
