#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A trie over a word list with one walking cursor. A walk reports every word of the list that is
// a prefix of the letters fed to it, each when its last letter is matched; callers feed letters
// until the first miss and Reset before each new walk.
//
// The nodes sit in one array (node 0 is the root) and are named by their index. Once every word
// is in, Seal() adds a table of the next node for each node and letter: the desk's line search
// walks a level's trie from every slot after every move, and a table step costs a couple of
// loads where a search among a node's children costs a loop.
class WordsDFA {
 public:
  struct MatchResult {
    bool matched = false;
    bool isLast = false;
  };

  // What Step answers for a letter that leads nowhere.
  static constexpr int NO_NODE = -1;

  // One node of the trie, read through the trie it belongs to: the nodes live in the trie's array,
  // and a node is its index there. A handle is good until the trie is changed or goes.
  class CharNode {
   public:
    CharNode() = default;
    bool IsValid() const { return dfa_ != nullptr && index_ != NO_NODE; }
    int Index() const { return index_; }
    char16_t value() const { return dfa_->nodes[index_].value; }
    // A word of the trie ends here.
    bool IsLast() const { return dfa_->nodes[index_].isLast; }
    // The children, in descending order of their letters.
    std::vector<CharNode> subNodes() const;
    // The child of letter c; an invalid handle when there is none.
    CharNode FindSubNode(char16_t c) const { return {dfa_, dfa_->FindChild(index_, c)}; }
    // The child of letter c, made where missing (in its place in the descending order), marked as a
    // word's end when isLast; adding a word twice changes nothing. Drops the step table until the
    // next Seal().
    CharNode AddSubNode(char16_t c, bool isLast);

   private:
    friend class WordsDFA;
    CharNode(WordsDFA* dfa, int index) : dfa_(dfa), index_(index) {}
    WordsDFA* dfa_ = nullptr;
    int index_ = NO_NODE;
  };
  // The root: its value is '_' and is never compared.
  CharNode RootNode() { return {this, Root()}; }

  WordsDFA();
  explicit WordsDFA(const std::vector<std::u16string>& words);
  explicit WordsDFA(const std::vector<std::string>& words);

  // The word's number: a new one for a new word, the first one's again for a repeated word; -1 for
  // the empty word, which the trie cannot hold. Adding drops the table until the next Seal().
  int AddWord(std::u16string_view word);
  // Builds the step table; a trie whose table would be very large (thousands of distinct letters)
  // keeps walking by its children.
  void Seal();
  // Room for words of this many letters in all.
  void Reserve(std::size_t letterCount) { nodes.reserve(letterCount + 1); }
  void Reset();
  // Steps the cursor; past the longest word, or on a letter the trie lacks, the walk misses.
  MatchResult MatchChar(char16_t c);
  bool FoundWord(std::u16string_view word);
  int MaxDepth() const { return maxDepth; }
  int CurrentDepth() const { return currentDepth; }
  int WordCount() const { return wordCount; }

  // For walks that keep their own cursor (the trie is then shared read-only): start at Root(),
  // Step until NO_NODE; WordAt names the word ending at a node, -1 where none ends.
  static constexpr int Root() { return 0; }
  int Step(int node, char16_t c) const {
    if (table.empty()) return FindChild(node, c);
    return table[static_cast<std::size_t>(node) * (letters.size() + 1) + static_cast<std::size_t>(LetterCode(c))];
  }
  int WordAt(int node) const { return nodes[node].word; }
  int NodeCount() const { return static_cast<int>(nodes.size()); }

  // The sealed table, for loops that walk many lines: next[node * stride + Code(c)] is the node
  // after letter c, NO_NODE where the walk misses (code 0, a letter the trie lacks, misses from
  // every node). next is null when the trie is not sealed or keeps no table.
  struct StepTable {
    const int* next = nullptr;
    std::size_t stride = 0;
  };
  StepTable Table() const { return {table.empty() ? nullptr : table.data(), letters.size() + 1}; }
  int Code(char16_t c) const { return LetterCode(c); }

 private:
  struct Node {
    char16_t value = u'_';
    bool isLast = false;
    int word = -1;
    int firstChild = NO_NODE;
    int nextSibling = NO_NODE;
  };

  int FindChild(int node, char16_t c) const;
  int LetterCode(char16_t c) const {
    if (c < asciiCodes.size()) return asciiCodes[c];
    return WideLetterCode(c);
  }
  int WideLetterCode(char16_t c) const;

  std::vector<Node> nodes;
  int current = 0;
  int currentDepth = 0;
  int maxDepth = 0;
  int wordCount = 0;

  // The table, when sealed: letters numbered from 1 in ascending order (ASCII ones also through
  // asciiCodes), and for each node a row of letters.size() + 1 next nodes, column 0 for no letter.
  std::vector<char16_t> letters;
  std::array<std::uint8_t, 128> asciiCodes{};
  std::vector<int> table;
};
