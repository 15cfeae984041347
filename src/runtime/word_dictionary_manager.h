#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/singleton.h"

// Definitions of words from the game server's dictionary, kept in memory for the run (never evicted,
// not saved). A definition object is {"word": text, "df": [text, ...]}. The cache ignores letter case:
// puzzles ask in capitals and a server may answer in lower case, and both mean the same entry.
//
// Lifetime: a reply that arrives after this manager is gone calls nobody.
class WordDictionaryManager final : public Singleton<WordDictionaryManager> {
 public:
  using Json = nlohmann::ordered_json;
  // (word, definition): the word as the server writes it; definition null when the lookup failed
  // (no such word, no answer, an unreadable reply), so a screen can say there is no definition.
  using Result = std::function<void(const std::string& word, const Json* definition)>;

  void Init() {}
  // From the cache at once, else from the server.
  void GetWordDF(const std::string& word, Result onResult);
  // Null when not cached.
  const Json* GetWordDFFromCache(const std::string& word) const;
  void GetWordDFFromServer(const std::string& word, Result onResult);
  // Stores a definition object under its own "word"; false for an object without a text "word".
  bool TryCacheWordDF(const Json& item);

 private:
  struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, Json, CaselessLess> cacheWordDf;
};
