#pragma once

#include <string>
#include <string_view>
#include <vector>

// One node of the letter trie. Children are kept in descending order of their letter and
// scanned linearly: the tries built over a level's answers are tiny.
class CharNode {
 public:
  CharNode(char16_t value, bool isLast) : value(value), isLast(isLast) {}

  // The child with this letter (its end-of-word flag raised when isLast), made when missing.
  CharNode* AddSubNode(char16_t c, bool isLast);
  const CharNode* FindSubNode(char16_t c) const;
  bool IsLast() const { return isLast; }
  char16_t Value() const { return value; }
  // The number of the word that ends here (words are numbered in the order first added); -1 where
  // none ends.
  int Word() const { return word; }

 private:
  friend class WordsDFA;

  char16_t value;
  std::vector<CharNode> subNodes;
  bool isLast;
  int word = -1;
};

// A trie over a word list with one walking cursor. A walk reports every word of the list that is
// a prefix of the letters fed to it, each when its last letter is matched; callers feed letters
// until the first miss and Reset before each new walk.
class WordsDFA {
 public:
  struct MatchResult {
    bool matched = false;
    bool isLast = false;
  };

  WordsDFA();
  explicit WordsDFA(const std::vector<std::u16string>& words);
  explicit WordsDFA(const std::vector<std::string>& words);

  // The trie owns its nodes; moving it would leave the cursor on the old root.
  WordsDFA(const WordsDFA&) = delete;
  WordsDFA& operator=(const WordsDFA&) = delete;

  // The word's number: a new one for a new word, the first one's again for a repeated word; -1 for
  // the empty word, which the trie cannot hold.
  int AddWord(std::u16string_view word);
  void Reset();
  // Steps the cursor; past the longest word, or on a letter the trie lacks, the walk misses.
  MatchResult MatchChar(char16_t c);
  bool FoundWord(std::u16string_view word);
  int MaxDepth() const { return maxDepth; }
  int CurrentDepth() const { return currentDepth; }
  // For walks that keep their own cursor (the trie is then shared read-only).
  const CharNode& Root() const { return root; }
  int WordCount() const { return wordCount; }

 private:
  CharNode root;
  const CharNode* current;
  int currentDepth = 0;
  int maxDepth = 0;
  int wordCount = 0;
};
