// qm-puzzle wordlist --dict FILE --themes FILE --exclusions DIR --out FILE
// qm-puzzle levels --themes FILE --exclusions DIR --out FILE [--count N]
// qm-puzzle build --levels FILE --wordlist FILE --exclusions DIR --assets DIR [--levels-out FILE] [--seeds N]
//
// wordlist and levels make the content kept in the repository, and are run only to regenerate it:
// wordlist filters a dictionary into the extra-word list; levels draws the Stack levels from the
// themes and writes them as the level lines that qm-levels packs.
//
// build makes the level bundle "puzzle.bundle" in the streaming-assets folder DIR from that content:
// the word list "wordlist" as it stands and the Stack level file "main_stack_levels" (FILE is the
// plain level file qm-levels packed from the level lines), scrambled with the deployment's mask,
// through the game's own level writer, scrambler and bundle container. It fails, naming what it
// found, when the list holds an excluded word or misses an answer, when two levels share their
// answers, or when a level laid out with the real play state from N seeds does not stand within
// its desk's rows (its first desk or a reshuffle) or cannot be played to the end. --levels-out also
// writes the scrambled level file alone.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/asset_bundle_file.h"
#include "core/deploy_settings.h"
#include "core/encryptor_decryptor.h"
#include "data/puzzle_manager.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "level_builder.h"
#include "level_lines.h"
#include "word_filter.h"
#include "word_list.h"

namespace {

int Fail(const std::string& reason) {
  std::cerr << "qm-puzzle: " << reason << "\n";
  return 1;
}

constexpr const char* kUsage =
    "usage: qm-puzzle wordlist --dict F --themes F --exclusions DIR --out F\n"
    "       qm-puzzle levels --themes F --exclusions DIR --out F [--count N]\n"
    "       qm-puzzle build --levels F --wordlist F --exclusions DIR --assets DIR [--levels-out F] [--seeds N]";

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::string error;
  if (engine::AtomicWriteFile(path, bytes, engine::FileAccess::Shared, &error)) return true;
  std::cerr << "qm-puzzle: cannot write " << path.string() << ": " << error << "\n";
  return false;
}

struct Args {
  std::map<std::string, std::string> values;
  const std::string& operator[](const std::string& flag) const {
    static const std::string none;
    auto it = values.find(flag);
    return it == values.end() ? none : it->second;
  }
};

bool LoadThemes(const std::string& path, const WordFilter& filter, std::vector<LevelTheme>& themes,
                std::string* error) {
  auto text = engine::ReadFile(path, engine::ANY_FILE_SIZE);
  if (!text) return *error = path + ": cannot read the file", false;
  if (!ParseThemes(*text, path, themes, error)) return false;
  // An answer the word list leaves out would be a word the game shows but does not know.
  for (const auto& theme : themes)
    for (const auto& w : theme.words)
      if (filter.IsExcluded(w))
        return *error = path + ":" + std::to_string(theme.line) + ": theme \"" + theme.title +
                        "\" holds the excluded word " + w,
               false;
  return true;
}

int MakeWordList(const Args& args, const WordFilter& filter) {
  std::string error;
  std::vector<LevelTheme> themes;
  if (!LoadThemes(args["--themes"], filter, themes, &error)) return Fail(error);
  auto dict = engine::ReadFile(args["--dict"], engine::ANY_FILE_SIZE);
  if (!dict) return Fail(args["--dict"] + ": cannot read the dictionary (is the package wamerican installed?)");
  const std::string list = BuildWordList(*dict, themes, filter);
  if (!Write(args["--out"], list)) return 1;
  std::cout << "qm-puzzle: " << std::count(list.begin(), list.end(), '\n') << " words -> " << args["--out"] << "\n";
  return 0;
}

int MakeLevels(const Args& args, const WordFilter& filter) {
  std::string error;
  std::vector<LevelTheme> themes;
  if (!LoadThemes(args["--themes"], filter, themes, &error)) return Fail(error);
  LevelPlan plan;
  plan.count = args["--count"].empty() ? PuzzleManager::MAX_MAIN_STACK_LEVEL : std::atoi(args["--count"].c_str());
  if (plan.count < 1) return Fail("--count takes a positive number");
  StackBinaryLevelsData levels;
  if (!BuildLevels(themes, plan, levels, &error)) return Fail(error);
  if (!Write(args["--out"], WriteLevelLines(levels))) return 1;
  std::cout << "qm-puzzle: " << plan.count << " levels from " << themes.size() << " themes -> " << args["--out"]
            << "\n";
  return 0;
}

int Build(const Args& args, const WordFilter& filter) {
  const std::string& assets = args["--assets"];
  const int seedCount = args["--seeds"].empty() ? 3 : std::max(1, std::atoi(args["--seeds"].c_str()));
  // The mask comes from the deployment settings installed beside the bundle, as in the game.
  engine::Storage::SetStreamingAssetsPath(assets);
  DeploySettings::Reload();

  auto levelBytes = engine::ReadFile(args["--levels"], engine::ANY_FILE_SIZE);
  if (!levelBytes) return Fail(args["--levels"] + ": cannot read the file");
  StackBinaryLevelsData levels;
  int index = 0;
  if (!levels.ReadFromBinary(BinaryUtils::Bytes(levelBytes->begin(), levelBytes->end()), index))
    return Fail(args["--levels"] + ": not a plain Stack level file");
  if (std::string problem = CheckLevelTable(levels, PuzzleManager::MAX_MAIN_STACK_LEVEL); !problem.empty())
    return Fail(args["--levels"] + ": " + problem);
  auto wordList = engine::ReadFile(args["--wordlist"], engine::ANY_FILE_SIZE);
  if (!wordList) return Fail(args["--wordlist"] + ": cannot read the file");
  if (std::string problem = CheckWordList(*wordList, filter, levels); !problem.empty())
    return Fail(args["--wordlist"] + ": " + problem);

  const auto start = std::chrono::steady_clock::now();
  const std::vector<uint32_t> seeds = LevelCheckSeeds(seedCount);
  int failed = 0;
  for (const auto& [key, record] : levels.levelsData) {
    std::string problem = CheckLevelSolvable(std::stoi(key), record, seeds);
    if (problem.empty()) continue;
    std::cerr << "qm-puzzle: level " << key << " (\"" << record.sentence << "\"): " << problem << "\n";
    if (++failed >= 10) break;
  }
  if (failed > 0) return Fail(std::to_string(failed) + " level(s) do not fit their desk or cannot be completed");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  BinaryUtils::Bytes scrambled = levels.ToBytes();
  XOREncryption::EncryptorDecryptor::EncryptDecryptBytesInPlace(scrambled,
                                                                XOREncryption::EncryptorDecryptor::SaveMask());
  Nivra::AssetBundle bundle(PuzzleManager::BUNDLE_NAME);
  bundle.Add(PuzzleManager::WORD_LIST_FILE, Nivra::AssetBundle::EntryKind::Text,
             std::vector<uint8_t>(wordList->begin(), wordList->end()));
  bundle.Add(PuzzleManager::MAIN_STACK_LEVELS_FILE, Nivra::AssetBundle::EntryKind::Bytes, scrambled);
  BinaryUtils::Bytes bundleBytes;
  std::string error;
  if (!AssetBundleFile::Write(bundle, bundleBytes, &error)) return Fail("bundle: " + error);
  // Read back through the reader the game uses, so a bundle that would not load is never shipped.
  if (!AssetBundleFile::Read(bundleBytes, &error)) return Fail("the written bundle does not read back: " + error);

  const std::filesystem::path bundlePath = std::filesystem::path(assets) / PuzzleManager::BUNDLE_NAME;
  if (!Write(bundlePath, std::string(bundleBytes.begin(), bundleBytes.end()))) return 1;
  const std::string& levelsOut = args["--levels-out"];
  if (!levelsOut.empty() && !Write(levelsOut, std::string(scrambled.begin(), scrambled.end()))) return 1;

  std::cout << "qm-puzzle: " << levels.levelsData.size() << " levels, "
            << std::count(wordList->begin(), wordList->end(), '\n')
            << " words; all levels laid within their rows and completed from " << seeds.size() << " seeds in "
            << seconds << " s -> " << bundlePath.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The layouts log every desk; only problems matter here.
  engine::Log::SetFilter(engine::LogLevel::Warning);
  if (argc < 2) return Fail(kUsage);
  const std::string command = argv[1];
  static const std::map<std::string, std::vector<std::string>> kNeeded = {
      {"wordlist", {"--dict", "--themes", "--exclusions", "--out"}},
      {"levels", {"--themes", "--exclusions", "--out"}},
      {"build", {"--levels", "--wordlist", "--exclusions", "--assets"}}};
  static const std::vector<std::string> kOptional = {"--count", "--levels-out", "--seeds"};
  auto needed = kNeeded.find(command);
  if (needed == kNeeded.end()) return Fail(kUsage);
  Args args;
  for (int i = 2; i < argc; i += 2) {
    const std::string flag = argv[i];
    const bool known = std::find(needed->second.begin(), needed->second.end(), flag) != needed->second.end() ||
                       std::find(kOptional.begin(), kOptional.end(), flag) != kOptional.end();
    if (!known || i + 1 >= argc) return Fail("unknown option or missing value: " + flag + "\n" + kUsage);
    args.values[flag] = argv[i + 1];
  }
  for (const auto& flag : needed->second)
    if (args[flag].empty()) return Fail(flag + " is needed\n" + kUsage);

  WordFilter filter;
  std::string error;
  if (!filter.Load(args["--exclusions"], &error)) return Fail(error);
  if (command == "wordlist") return MakeWordList(args, filter);
  if (command == "levels") return MakeLevels(args, filter);
  return Build(args, filter);
}
