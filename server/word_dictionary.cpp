/*
 * Builds an in-memory table from lowercased words to short lists of definitions and answers
 * lookups in it. Loading empties the table, fills it from a JSON file of definitions, gathers from
 * a word list the words still without an entry, and looks those up in a folder of WordNet files.
 * That order gives the JSON definitions precedence over WordNet's. A source that cannot be read is
 * skipped, and loading goes on with the rest. Lookups hand out pointers into the table, so a
 * pointer obtained before a reload must not be used after it.
 */
#include "server/word_dictionary.h"

#include <nlohmann/json.hpp>

#include <array>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace qmserver {

namespace {

constexpr const char* kTag = "Server";

// The parts of speech in the order their senses are offered, with the suffix rules that take an
// inflected word back to its base (WordNet's "morphy" rules).
struct Pos {
  // Also part of the file names: "noun" selects index.noun, data.noun and noun.exc.
  const char* name;
  // Pairs of an ending to strip and the text put in its place, tried in order until a base is
  // found in the index. For "glasses" as a noun, "s" gives "glasse"; if that is unknown, "ses" to
  // "s" gives "glass".
  std::vector<std::pair<std::string_view, std::string_view>> suffixes;
};
const std::array<Pos, 4>& Parts() {
  static const std::array<Pos, 4> parts = {{
      {"noun",
       {{"s", ""},
        {"ses", "s"},
        {"xes", "x"},
        {"zes", "z"},
        {"ches", "ch"},
        {"shes", "sh"},
        {"men", "man"},
        {"ies", "y"}}},
      {"verb", {{"s", ""}, {"ies", "y"}, {"es", "e"}, {"es", ""}, {"ed", "e"}, {"ed", ""}, {"ing", "e"}, {"ing", ""}}},
      {"adj", {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}}},
      {"adv", {}},
  }};
  return parts;
}

// Splits at single spaces, as the WordNet files are written.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    // Empty pieces are dropped, so doubled or trailing spaces do not shift the field positions
    // that callers count on.
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A gloss as a player reads it: the definition without its quoted examples, capitalised, with a stop.
std::string Sentence(std::string_view gloss) {
  // Cuts at the first example along with its semicolon: `a young dog; "the pup barked"` ends as "A
  // young dog." The second cut catches a quote with no semicolon before it.
  if (std::size_t quote = gloss.find("; \""); quote != std::string_view::npos) gloss = gloss.substr(0, quote);
  if (std::size_t quote = gloss.find('"'); quote != std::string_view::npos) gloss = gloss.substr(0, quote);
  while (!gloss.empty() && (gloss.back() == ' ' || gloss.back() == ';' || gloss.back() == '\r')) gloss.remove_suffix(1);
  while (!gloss.empty() && gloss.front() == ' ') gloss.remove_prefix(1);
  // Nothing left, as when the gloss opens with a quote; the caller drops an empty gloss.
  if (gloss.empty()) return {};
  std::string out(gloss);
  out[0] = engine::AsciiUpper(out[0]);
  if (out.back() != '.' && out.back() != '!' && out.back() != '?') out += '.';
  return out;
}

}  // namespace

void WordDictionary::Load(const Sources& sources) {
  words_.clear();
  words_.reserve(80000);
  glossed_ = 0;
  // Must come before the word list is read, since a word already in the table is not looked up in
  // WordNet.
  LoadOwn(sources.ownDefinitions);
  std::vector<std::string> wanted;
  if (!sources.wordList.empty()) {
    auto list = engine::ReadFile(sources.wordList, engine::ANY_FILE_SIZE);
    if (!list) {
      engine::Log::Warning(kTag, "no word list at " + sources.wordList + "; only our own definitions");
    } else {
      std::string_view text(*list);
      while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty()) continue;
        std::string word = engine::AsciiLower(line);
        if (!words_.count(word)) wanted.push_back(std::move(word));
      }
    }
  }
  if (!wanted.empty() && !sources.wordNet.empty()) LoadWordNet(sources.wordNet, wanted);
  engine::Log::Info(kTag, "definitions for " + std::to_string(words_.size()) + " words (" + std::to_string(glossed_) +
                              " from WordNet)");
}

void WordDictionary::LoadOwn(const std::string& path) {
  auto text = engine::ReadFile(path, engine::ANY_FILE_SIZE);
  if (!text) {
    engine::Log::Warning(kTag, "no dictionary at " + path);
    return;
  }
  // With exceptions off, malformed text yields a discarded value, which is not an object, so the
  // check below covers both bad JSON and a wrong top level.
  auto dict = nlohmann::json::parse(*text, nullptr, false);
  if (!dict.is_object()) {
    engine::Log::Warning(kTag, "dictionary " + path + " is not a JSON object; none of our own definitions");
    return;
  }
  for (auto& [word, defs] : dict.items()) {
    if (!defs.is_array()) continue;
    std::vector<std::string> list;
    for (auto& d : defs) {
      if (d.is_string() && !d.get_ref<const std::string&>().empty()) list.push_back(d.get<std::string>());
    }
    // A word left with no usable definition gets no entry, so WordNet can still supply one. Keys
    // that differ only in ASCII case share an entry, and the one visited later replaces the
    // earlier.
    if (!list.empty()) words_[engine::AsciiLower(word)] = std::move(list);
  }
}

void WordDictionary::LoadWordNet(const std::string& folder, const std::vector<std::string>& wanted) {
  const auto& parts = Parts();
  std::error_code ec;
  // The noun index alone decides whether the folder counts as a database; other missing files only
  // cost their own part of speech.
  if (!std::filesystem::is_regular_file(folder + "/index.noun", ec)) {
    engine::Log::Warning(kTag, "no WordNet database in " + folder + "; extra words have no definitions");
    return;
  }
  // The files stay in memory while the words are looked up; the maps point into them.
  std::array<std::string, 4> exc, index, data;
  std::array<std::unordered_map<std::string_view, std::string_view>, 4> bases, senses;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    auto lines = [](std::string_view text, auto&& each) {
      while (!text.empty()) {
        std::size_t nl = text.find('\n');
        each(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      }
    };
    // "inflected base [base...]", the irregular forms.
    exc[p] = engine::ReadFile(folder + "/" + parts[p].name + ".exc", engine::ANY_FILE_SIZE).value_or("");
    bases[p].reserve(8192);
    lines(exc[p], [&](std::string_view line) {
      std::size_t space = line.find(' ');
      if (space != std::string_view::npos && space > 0) bases[p].emplace(line.substr(0, space), line.substr(space + 1));
    });
    // "lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...", most
    // frequent sense first; kept whole and read only for the words that need it.
    auto indexText = engine::ReadFile(folder + "/index." + parts[p].name, engine::ANY_FILE_SIZE);
    auto dataText = engine::ReadFile(folder + "/data." + parts[p].name, engine::ANY_FILE_SIZE);
    if (!indexText || !dataText) continue;
    // The text moves to its lasting place before any views are taken: views into the local string
    // would dangle once this iteration ends.
    index[p] = std::move(*indexText);
    data[p] = std::move(*dataText);
    senses[p].reserve(p == 0 ? 80000 : 16000);
    lines(index[p], [&](std::string_view line) {
      std::size_t space = line.find(' ');
      if (line.empty() || line[0] == ' ' || space == std::string_view::npos) return;  // the licence header
      // The word list holds single words of letters only: phrases ("ice_cream") are never asked for.
      std::string_view lemma = line.substr(0, space);
      if (!std::all_of(lemma.begin(), lemma.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return;
      senses[p].emplace(lemma, line);
    });
  }
  // The gloss of the synset whose line starts at a byte offset of a data file.
  auto glossAt = [&](std::size_t p, std::size_t offset) -> std::string {
    const std::string& text = data[p];
    // An offset must land on the start of a line, so an index that does not match its data file
    // gives no gloss instead of text from mid-line.
    if (offset >= text.size() || (offset > 0 && text[offset - 1] != '\n')) return {};
    std::size_t end = text.find('\n', offset);
    std::string_view line =
        std::string_view(text).substr(offset, end == std::string::npos ? std::string::npos : end - offset);
    std::size_t bar = line.find(" | ");
    return bar == std::string_view::npos ? std::string() : Sentence(line.substr(bar + 3));
  };
  auto addSenses = [&](std::size_t p, std::string_view line, std::vector<std::string>& glosses) {
    auto fields = Fields(line);
    if (fields.size() < 4) return;
    std::size_t synsets = std::strtoul(std::string(fields[2]).c_str(), nullptr, 10);
    std::size_t pointers = std::strtoul(std::string(fields[3]).c_str(), nullptr, 10);
    // Skips the four leading fields, the pointer symbols and two counts. In "word n 2 1 @ 2 1 100
    // 250" there is one pointer, so first is 7 and the offsets are 100 and 250.
    std::size_t first = 4 + pointers + 2;
    for (std::size_t i = 0; i < synsets && first + i < fields.size() && glosses.size() < kMaxGlosses; ++i) {
      std::string gloss = glossAt(p, std::strtoul(std::string(fields[first + i]).c_str(), nullptr, 10));
      // The list is shared by all parts of speech of a word, so a gloss repeated between them is
      // dropped too.
      if (!gloss.empty() && std::find(glosses.begin(), glosses.end(), gloss) == glosses.end())
        glosses.push_back(std::move(gloss));
    }
  };
  // The senses of a word in one part of speech: its own, else those of its first base WordNet
  // knows (an irregular form first, then the suffix rules).
  auto sensesOf = [&](const std::string& word, std::size_t p) -> std::string_view {
    if (auto it = senses[p].find(word); it != senses[p].end()) return it->second;
    if (auto it = bases[p].find(word); it != bases[p].end()) {
      for (std::string_view base : Fields(it->second)) {
        if (auto found = senses[p].find(base); found != senses[p].end()) return found->second;
      }
    }
    for (const auto& [from, to] : parts[p].suffixes) {
      // At least two letters must remain before the ending, so "is" is not cut to "i". The length
      // test also keeps the subtraction from wrapping on short words.
      if (word.size() <= from.size() + 1 || word.compare(word.size() - from.size(), from.size(), from) != 0) continue;
      std::string base = word.substr(0, word.size() - from.size()) + std::string(to);
      if (auto found = senses[p].find(base); found != senses[p].end()) return found->second;
    }
    return {};
  };
  for (const std::string& word : wanted) {
    std::vector<std::string> glosses;
    // Earlier parts of speech fill the list first; once it holds kMaxGlosses, later ones are not
    // consulted.
    for (std::size_t p = 0; p < parts.size() && glosses.size() < kMaxGlosses; ++p) {
      std::string_view line = sensesOf(word, p);
      if (!line.empty()) addSenses(p, line, glosses);
    }
    // Words without a gloss stay out of the table, so Find reports them as unknown.
    if (glosses.empty()) continue;
    words_.emplace(word, std::move(glosses));
    ++glossed_;
  }
}

const std::vector<std::string>* WordDictionary::Find(std::string_view word) const {
  // Keys are stored in ASCII lowercase, so the query is folded the same way; an unknown word gives
  // a null pointer.
  auto it = words_.find(engine::AsciiLower(word));
  return it == words_.end() ? nullptr : &it->second;
}

}  // namespace qmserver
