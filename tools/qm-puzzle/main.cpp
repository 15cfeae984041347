// qm-puzzle build --themes FILE --dict FILE --exclude FILE --assets DIR [--levels-out FILE] [--seeds N]
//
// Builds the level bundle "puzzle.bundle" in the streaming-assets folder DIR: the word list
// "wordlist" and the scrambled Stack level file "main_stack_levels" (3,000 levels drawn from the
// themes), through the game's own level writer, scrambler and bundle container. Every level is
// then laid out with the real play state from N seeds and played to the end; a level that cannot
// be completed fails the build, naming it. --levels-out also writes the scrambled level file alone.

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/asset_bundle_file.h"
#include "core/deploy_settings.h"
#include "core/encryptor_decryptor.h"
#include "data/puzzle_manager.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "level_builder.h"

namespace {

int Fail(const std::string& reason) {
  std::cerr << "qm-puzzle: " << reason << "\n";
  return 1;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string w;
    while (words >> w) out.push_back(w);
  }
  return out;
}

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::string error;
  if (engine::AtomicWriteFile(path, bytes, engine::FileAccess::Shared, &error)) return true;
  std::cerr << "qm-puzzle: cannot write " << path.string() << ": " << error << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string themesPath, dictPath, excludePath, assets, levelsOut;
  int seedCount = 3;
  if (argc < 2 || std::string(argv[1]) != "build") return Fail("usage: qm-puzzle build --themes F --dict F --exclude F --assets DIR");
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--themes") themesPath = value;
    else if (flag == "--dict") dictPath = value;
    else if (flag == "--exclude") excludePath = value;
    else if (flag == "--assets") assets = value;
    else if (flag == "--levels-out") levelsOut = value;
    else if (flag == "--seeds") seedCount = std::max(1, std::atoi(value.c_str()));
    else return Fail("unknown option " + flag);
  }
  if (themesPath.empty() || dictPath.empty() || assets.empty()) return Fail("--themes, --dict and --assets are needed");

  // The layouts log every desk; only problems matter here.
  engine::Log::SetFilter(engine::LogLevel::Warning);
  // The mask comes from the deployment settings installed beside the bundle, as in the game.
  engine::Storage::SetStreamingAssetsPath(assets);
  DeploySettings::Reload();

  auto themesText = engine::ReadFile(themesPath);
  if (!themesText) return Fail(themesPath + ": cannot read the file");
  auto dictText = engine::ReadFile(dictPath);
  if (!dictText) return Fail(dictPath + ": cannot read the word list (is the package wamerican installed?)");
  std::vector<std::string> excluded;
  if (!excludePath.empty()) {
    auto text = engine::ReadFile(excludePath);
    if (!text) return Fail(excludePath + ": cannot read the file");
    excluded = Words(*text);
  }

  std::string error;
  std::vector<LevelTheme> themes;
  if (!ParseThemes(*themesText, themesPath, themes, &error)) return Fail(error);
  StackBinaryLevelsData levels;
  if (!BuildLevels(themes, PuzzleManager::MAX_MAIN_STACK_LEVEL, levels, &error)) return Fail(error);

  const auto start = std::chrono::steady_clock::now();
  std::vector<uint32_t> seeds;
  for (int s = 1; s <= seedCount; ++s) seeds.push_back(static_cast<uint32_t>(s * 104729));
  int failed = 0;
  for (const auto& [key, record] : levels.levelsData) {
    std::string problem = CheckLevelSolvable(std::stoi(key), record, seeds);
    if (problem.empty()) continue;
    std::cerr << "qm-puzzle: level " << key << " (\"" << record.sentence << "\") cannot be completed: " << problem << "\n";
    if (++failed >= 10) break;
  }
  if (failed > 0) return Fail(std::to_string(failed) + " level(s) cannot be completed");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const std::string wordList = BuildWordList(*dictText, excluded, levels);
  BinaryUtils::Bytes levelBytes = levels.ToBytes();
  XOREncryption::EncryptorDecryptor::EncryptDecryptBytesInPlace(levelBytes, XOREncryption::EncryptorDecryptor::SaveMask());

  Nivra::AssetBundle bundle(PuzzleManager::BUNDLE_NAME);
  bundle.Add(PuzzleManager::WORD_LIST_FILE, Nivra::AssetBundle::EntryKind::Text,
             std::vector<uint8_t>(wordList.begin(), wordList.end()));
  bundle.Add(PuzzleManager::MAIN_STACK_LEVELS_FILE, Nivra::AssetBundle::EntryKind::Bytes, levelBytes);
  BinaryUtils::Bytes bundleBytes;
  if (!AssetBundleFile::Write(bundle, bundleBytes, &error)) return Fail("bundle: " + error);
  // Read back through the reader the game uses, so a bundle that would not load is never shipped.
  if (!AssetBundleFile::Read(bundleBytes, &error)) return Fail("the written bundle does not read back: " + error);

  const std::filesystem::path bundlePath = std::filesystem::path(assets) / PuzzleManager::BUNDLE_NAME;
  if (!Write(bundlePath, std::string(bundleBytes.begin(), bundleBytes.end()))) return 1;
  if (!levelsOut.empty() && !Write(levelsOut, std::string(levelBytes.begin(), levelBytes.end()))) return 1;

  std::size_t words = static_cast<std::size_t>(std::count(wordList.begin(), wordList.end(), '\n'));
  std::cout << "qm-puzzle: " << levels.levelsData.size() << " levels from " << themes.size() << " themes, " << words
            << " words; all levels completed from " << seeds.size() << " seeds in " << seconds << " s -> "
            << bundlePath.string() << "\n";
  return 0;
}
