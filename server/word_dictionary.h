#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qmserver {

// The definitions `get_word_df` answers with, read once when the server starts: our own for the
// level answers (a JSON object of word -> [definition, ...]) and, for every other word of the
// game's word list, up to three glosses from a WordNet database folder (the data.* and index.*
// files; inflected words are looked up by their base form, as WordNet's own rules find it).
class WordDictionary {
 public:
  struct Sources {
    std::string ownDefinitions;  // JSON file; missing or damaged: logged, nothing from it
    std::string wordList;        // one word a line, any case; "" or missing: only our own words
    std::string wordNet;         // folder; "" or missing: logged, no glosses
  };
  void Load(const Sources& sources);

  // The definitions of a word in any case; nullptr when it has none.
  const std::vector<std::string>* Find(std::string_view word) const;
  std::size_t size() const { return words_.size(); }
  // How many of the words came from WordNet.
  std::size_t glossed() const { return glossed_; }

  static constexpr std::size_t kMaxGlosses = 3;

 private:
  void LoadOwn(const std::string& path);
  void LoadWordNet(const std::string& folder, const std::vector<std::string>& wanted);

  std::unordered_map<std::string, std::vector<std::string>> words_;
  std::size_t glossed_ = 0;
};

}  // namespace qmserver
