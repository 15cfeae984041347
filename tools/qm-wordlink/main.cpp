// qm-wordlink levels --wordlist F --dictionary F --themes F --exclusions DIR --cross-out F --connect-out F [--count N]
//
// Makes the Cross and Connect level files kept in content/levels, and is run only to regenerate
// them: the answers come from the shipped word list, limited to the words of the Stack themes that
// the dictionary (Debian's list, names with their capital) gives in lower case.
// Every level is checked through the game's own level lookup and models before anything is
// written, so a level that would not play is never kept.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/storage.h"
#include "modes/wordlink/rules/word_link_levels.h"
#include "word_link_builder.h"
#include "word_link_check.h"

namespace {

int Fail(const std::string& reason) {
  std::cerr << "qm-wordlink: " << reason << "\n";
  return 1;
}

constexpr const char* kUsage =
    "usage: qm-wordlink levels --wordlist F --dictionary F --themes F --exclusions DIR --cross-out F --connect-out F "
    "[--count N]";

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::string error;
  if (engine::AtomicWriteFile(path, bytes, engine::FileAccess::Shared, &error)) return true;
  std::cerr << "qm-wordlink: cannot write " << path.string() << ": " << error << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  if (argc < 2 || std::string(argv[1]) != "levels") return Fail(kUsage);
  static const std::vector<std::string> kNeeded = {"--wordlist",   "--dictionary", "--themes",
                                                   "--exclusions", "--cross-out",  "--connect-out"};
  std::map<std::string, std::string> args;
  for (int i = 2; i < argc; i += 2) {
    const std::string flag = argv[i];
    const bool known = flag == "--count" || std::find(kNeeded.begin(), kNeeded.end(), flag) != kNeeded.end();
    if (!known || i + 1 >= argc) return Fail("unknown option or missing value: " + flag + "\n" + kUsage);
    args[flag] = argv[i + 1];
  }
  for (const auto& flag : kNeeded)
    if (args[flag].empty()) return Fail(flag + " is needed\n" + kUsage);

  WordFilter filter;
  std::string error;
  if (!filter.Load(args["--exclusions"], &error)) return Fail(error);
  auto list = engine::ReadFile(args["--wordlist"], engine::ANY_FILE_SIZE);
  if (!list) return Fail(args["--wordlist"] + ": cannot read the file");
  auto dictionary = engine::ReadFile(args["--dictionary"], engine::ANY_FILE_SIZE);
  if (!dictionary) return Fail(args["--dictionary"] + ": cannot read the file");
  const std::set<std::string> common = CommonWords(*dictionary);
  auto themesText = engine::ReadFile(args["--themes"], engine::ANY_FILE_SIZE);
  if (!themesText) return Fail(args["--themes"] + ": cannot read the file");
  std::vector<LevelTheme> themes;
  if (!ParseThemes(*themesText, args["--themes"], themes, &error)) return Fail(error);

  WordLinkPlan plan;
  if (!args["--count"].empty()) plan.count = std::atoi(args["--count"].c_str());
  if (plan.count < 1) return Fail("--count takes a positive number");
  const std::set<std::string> wordList = ReadWordList(*list);
  const std::vector<std::string> words = WordLinkAnswerWords(wordList, themes, filter, common);

  struct Mode {
    PuzzleType type;
    const char* name;
    bool (*build)(const std::vector<std::string>&, const WordLinkPlan&, std::vector<Nivra::Json>&, std::string*);
    std::string out;
    std::vector<Nivra::Json> levels;
  };
  Mode modes[] = {{PuzzleType::MainCross, "Cross", BuildCrossLevels, args["--cross-out"], {}},
                  {PuzzleType::MainConnect, "Connect", BuildConnectLevels, args["--connect-out"], {}}};
  for (Mode& mode : modes) {
    if (!mode.build(words, plan, mode.levels, &error)) return Fail(std::string(mode.name) + ": " + error);
    WordLinkLevels::SetLevels(mode.type, mode.levels);
    if (std::string problem = CheckWordLinkLevels(mode.type, wordList, filter, common); !problem.empty())
      return Fail(std::string(mode.name) + ": " + problem);
  }
  for (const Mode& mode : modes) {
    if (!Write(mode.out, WriteWordLinkLevels(mode.levels))) return 1;
    std::cout << "qm-wordlink: " << mode.levels.size() << " " << mode.name << " levels from " << words.size()
              << " answer words -> " << mode.out << "\n";
  }
  return 0;
}
