/*
 * Converts sentence-spell levels to and from a sequential byte form and JSON. The outer level
 * handles its own fields and hands each small level to the inner class, both moving the same index
 * through the buffer, so reads and writes must keep exactly the same field order. A failed read
 * returns false and may leave the object partly filled, so the result must be dropped. Reading
 * bytes expects a fresh object, because lists are appended to and not cleared first.
 */
#include "data/sentence_spell_binary_levels_data.h"

bool SpellBinaryLevelData::ReadFromBinary(BinaryUtils::View bytes, int& index) {
  auto text = BinaryUtils::ReadString(bytes, index);
  // Each read runs only if the one before it succeeded, so testing the last value covers all
  // three, and no field is assigned until then.
  auto t = text ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  auto c = t ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  if (!c) return false;
  target = std::move(*text);
  total = *t;
  // The list is created only for a positive count; otherwise the optional is not touched.
  if (*c > 0) {
    ctrls.emplace();
    if (!ReadTextList(bytes, index, *ctrls, *c)) return false;
  }
  auto b = BinaryUtils::ReadInt(bytes, index);
  if (!b) return false;
  if (*b > 0) {
    blanks.emplace();
    if (!ReadIntList(bytes, index, *blanks, *b)) return false;
  }
  return true;
}

void SpellBinaryLevelData::WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const {
  BinaryUtils::WriteString(buffer, index, target);
  BinaryUtils::WriteInt(buffer, index, total);
  // An absent list and a present but empty one both write 0, so both read back as absent.
  BinaryUtils::WriteInt(buffer, index, ctrls ? static_cast<int32_t>(ctrls->size()) : 0);
  if (ctrls)
    for (const auto& s : *ctrls) BinaryUtils::WriteString(buffer, index, s);
  BinaryUtils::WriteInt(buffer, index, blanks ? static_cast<int32_t>(blanks->size()) : 0);
  if (blanks)
    for (int32_t v : *blanks) BinaryUtils::WriteInt(buffer, index, v);
}

std::optional<Nivra::Json> SpellBinaryLevelData::ToJSON() const {
  Nivra::Json json = Nivra::Json::object();
  json["target"] = target;
  json["total"] = total;
  json["ctrls"] = level_json::TextArray(ctrls.value_or(std::vector<std::string>{}));
  json["blanks"] = level_json::IntArray(blanks.value_or(std::vector<int32_t>{}));
  return json;
}

void SpellBinaryLevelData::FromJSON(const Nivra::Json& json) {
  target = level_json::Text(json, "target");
  total = level_json::Int(json, "total");
  // The list is present after this even when it is empty, unlike after a binary read; the bytes
  // written are the same either way.
  ctrls = level_json::Texts(json, "ctrls");
  blanks = level_json::Ints(json, "blanks");
}

bool SentenceSpellBinaryLevelData::ReadFromBinary(BinaryUtils::View bytes, int& index) {
  auto t = BinaryUtils::ReadInt(bytes, index);
  auto sym = t ? BinaryUtils::ReadString(bytes, index) : std::nullopt;
  auto text = sym ? BinaryUtils::ReadString(bytes, index) : std::nullopt;
  auto count = text ? BinaryUtils::ReadInt(bytes, index) : std::nullopt;
  // A small level takes at least its target count, total and two list counts.
  if (!count || !BinaryUtils::CountFits(bytes, index, *count, 16)) return false;
  type = *t;
  symbol = std::move(*sym);
  sentence = std::move(*text);
  // A small level that fails to read ends the whole read, with the earlier ones already in
  // smallLevels.
  for (int32_t i = 0; i < *count; ++i) {
    SpellBinaryLevelData small;
    if (!small.ReadFromBinary(bytes, index)) return false;
    smallLevels.push_back(std::move(small));
  }
  return true;
}

void SentenceSpellBinaryLevelData::WriteToBinary(BinaryUtils::Bytes& buffer, int& index) const {
  BinaryUtils::WriteInt(buffer, index, type);
  BinaryUtils::WriteString(buffer, index, symbol);
  BinaryUtils::WriteString(buffer, index, sentence);
  BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(smallLevels.size()));
  for (const auto& s : smallLevels) s.WriteToBinary(buffer, index);
}

std::optional<Nivra::Json> SentenceSpellBinaryLevelData::ToJSON() const {
  Nivra::Json json = Nivra::Json::object();
  json["type"] = type;
  json["symbol"] = symbol;
  json["sentence"] = sentence;
  Nivra::Json smalls = Nivra::Json::array();
  // The result is dereferenced unchecked because the small level's ToJSON returns an object in
  // every case. If it could ever return nothing, this would need a test.
  for (const auto& s : smallLevels) smalls.push_back(*s.ToJSON());
  json["smallLevels"] = std::move(smalls);
  return json;
}

void SentenceSpellBinaryLevelData::FromJSON(const Nivra::Json& json) {
  type = level_json::Int(json, "type");
  symbol = level_json::Text(json, "symbol");
  sentence = level_json::Text(json, "sentence");
  // Cleared before the node is looked up, so a missing or non-array "smallLevels" leaves the level
  // with none and not with its earlier ones.
  smallLevels.clear();
  if (const Nivra::Json* node = Nivra::JSDUtils::Find(json, "smallLevels"); node && node->is_array()) {
    for (const auto& child : *node) {
      SpellBinaryLevelData small;
      small.FromJSON(child);
      smallLevels.push_back(std::move(small));
    }
  }
}
