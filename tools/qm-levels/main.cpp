// qm-levels dump FILE [--plain] [--mask N]
// qm-levels pack IN OUT [--plain] [--mask N]
//
// dump prints one {"key": "<level key>", "record": {...}} line per level of a Stack level file, in
// file order; pack reads such lines (blank lines skipped; a repeated key keeps the last record) and
// writes the level file. Files are scrambled with the save mask unless --plain; --mask overrides
// the deployment's mask. Bad input exits with 1 and a one-line reason on stderr.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/encryptor_decryptor.h"
#include "core/json_text.h"
#include "data/stack_binary_levels_data.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace {

using Nivra::Json;
using XOREncryption::EncryptorDecryptor;

struct Options {
  std::string command;
  std::vector<std::string> files;
  bool plain = false;
  int mask = -1;
};

int Fail(const std::string& reason) {
  std::cerr << "qm-levels: " << reason << "\n";
  return 1;
}

constexpr const char* kUsage = "usage: qm-levels dump FILE | pack IN OUT  [--plain] [--mask N]";

bool ParseMask(const std::string& text, int& mask) {
  int base = 10;
  std::string_view digits(text);
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), mask, base);
  return ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty() && mask >= 0 && mask <= 255;
}

// The reason a record's JSON form is not a Stack record, or "" when it is one.
std::string CheckStackRecord(const Json& record) {
  if (!record.is_object()) return "\"record\" is not an object";
  static const char* const kInts[] = {"freeNum", "maxCols", "freeReverseRate", "reverseRate"};
  auto isInt32 = [](const Json& v) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= 0x7FFFFFFFu;
    const auto i = v.get<int64_t>();
    return i >= INT32_MIN && i <= INT32_MAX;
  };
  for (auto it = record.begin(); it != record.end(); ++it) {
    const std::string& k = it.key();
    if (k != "sentence" && k != "answers" && k != "reverse" && k != kInts[0] && k != kInts[1] && k != kInts[2] &&
        k != kInts[3])
      return "unknown field \"" + k + "\"";
  }
  for (const char* k : kInts) {
    if (!record.contains(k)) return std::string("missing field \"") + k + "\"";
    if (!isInt32(record[k])) return std::string("\"") + k + "\" is not a 32-bit integer";
  }
  if (!record.contains("sentence") || !record["sentence"].is_string()) return "\"sentence\" is missing or not a text";
  if (!record.contains("answers") || !record["answers"].is_array()) return "\"answers\" is missing or not an array";
  if (!record.contains("reverse") || !record["reverse"].is_array()) return "\"reverse\" is missing or not an array";
  for (const auto& a : record["answers"])
    if (!a.is_string()) return "\"answers\" holds a value that is not a text";
  for (const auto& r : record["reverse"])
    if (!isInt32(r)) return "\"reverse\" holds a value that is not a 32-bit integer";
  if (record["answers"].size() != record["reverse"].size()) return "\"answers\" and \"reverse\" differ in length";
  return "";
}

int Dump(const Options& options) {
  const std::string& path = options.files[0];
  auto bytes = engine::ReadFile(path);
  if (!bytes) return Fail(path + ": cannot read the file");
  BinaryUtils::Bytes data(bytes->begin(), bytes->end());
  if (!options.plain) EncryptorDecryptor::EncryptDecryptBytesInPlace(data, options.mask);
  StackBinaryLevelsData table;
  int index = 0;
  if (!table.ReadFromBinary(data, index))
    return Fail(path + ": not a Stack level file (damaged, or scrambled with another mask)");
  std::string out;
  for (const auto& [key, record] : table.levelsData) {
    Json line = Json::object();
    line["key"] = key;
    line["record"] = *record.ToJSON();
    out += JsonText::Dump(line);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the output");
}

int Pack(const Options& options) {
  const std::string& in = options.files[0];
  const std::string& outPath = options.files[1];
  auto text = engine::ReadFile(in);
  if (!text) return Fail(in + ": cannot read the file");
  StackBinaryLevelsData table;
  std::istringstream lines(*text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::string where = in + ":" + std::to_string(number) + ": ";
    std::string error;
    auto json = JsonText::Parse(line, &error);
    if (!json) return Fail(where + "not JSON (" + error + ")");
    if (!json->is_object() || json->size() != 2 || !json->contains("key") || !json->contains("record"))
      return Fail(where + "expected {\"key\": ..., \"record\": ...}");
    if (!(*json)["key"].is_string()) return Fail(where + "\"key\" is not a text");
    if (std::string reason = CheckStackRecord((*json)["record"]); !reason.empty()) return Fail(where + reason);
    StackBinaryLevelData record;
    record.FromJSON((*json)["record"]);
    table.AddLevelData((*json)["key"].get<std::string>(), record);
  }
  BinaryUtils::Bytes bytes = table.ToBytes();
  if (!options.plain) EncryptorDecryptor::EncryptDecryptBytesInPlace(bytes, options.mask);
  std::string error;
  // A shipped asset, not a saved file: readable by everyone.
  if (!engine::AtomicWriteFile(outPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               engine::FileAccess::Shared, &error))
    return Fail(outPath + ": " + error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleEnabled(false);
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--plain") {
      options.plain = true;
    } else if (arg == "--mask") {
      if (i + 1 >= argc || !ParseMask(argv[++i], options.mask)) return Fail("--mask takes a value from 0 to 255");
    } else if (arg.starts_with("--")) {
      return Fail("unknown option " + arg + "; " + kUsage);
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.mask < 0) options.mask = EncryptorDecryptor::SaveMask();
  if (options.command == "dump" && options.files.size() == 1) return Dump(options);
  if (options.command == "pack" && options.files.size() == 2) return Pack(options);
  return Fail(kUsage);
}
