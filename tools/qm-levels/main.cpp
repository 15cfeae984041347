// qm-levels dump FILE [--plain] [--mask N]
// qm-levels pack IN OUT [--plain] [--mask N]
//
// dump prints one {"key": "<level key>", "record": {...}} line per level of a Stack level file, in
// file order; pack reads such lines (blank lines skipped; a repeated key keeps the last record) and
// writes the level file, refusing a level whose answers do not fit its desk (as many letters as
// its places or more, or a start from one of a few fixed seeds whose every draw stacks past the
// rows). Files are scrambled with the save mask unless --plain; --mask overrides the deployment's
// mask. Bad input exits with 1 and a one-line reason on stderr.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/encryptor_decryptor.h"
#include "data/stack_binary_levels_data.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "level_lines.h"

namespace {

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

int Dump(const Options& options) {
  const std::string& path = options.files[0];
  auto bytes = engine::ReadFile(path, engine::ANY_FILE_SIZE);
  if (!bytes) return Fail(path + ": cannot read the file");
  BinaryUtils::Bytes data(bytes->begin(), bytes->end());
  if (!options.plain) EncryptorDecryptor::EncryptDecryptBytesInPlace(data, options.mask);
  StackBinaryLevelsData table;
  int index = 0;
  if (!table.ReadFromBinary(data, index))
    return Fail(path + ": not a Stack level file (damaged, or scrambled with another mask)");
  const std::string out = WriteLevelLines(table);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the output");
}

int Pack(const Options& options) {
  const std::string& in = options.files[0];
  const std::string& outPath = options.files[1];
  auto text = engine::ReadFile(in, engine::ANY_FILE_SIZE);
  if (!text) return Fail(in + ": cannot read the file");
  StackBinaryLevelsData table;
  std::string error;
  if (!ReadLevelLines(*text, in, table, &error, LevelCheckSeeds())) return Fail(error);
  BinaryUtils::Bytes bytes = table.ToBytes();
  if (!options.plain) EncryptorDecryptor::EncryptDecryptBytesInPlace(bytes, options.mask);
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
