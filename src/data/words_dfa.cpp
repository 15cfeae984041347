#include "data/words_dfa.h"

#include <algorithm>

#include "data/letter_block.h"

namespace {

// Past this many entries (4 MiB) a trie walks by its children instead.
constexpr std::size_t kMaxTableEntries = std::size_t{1} << 20;

}  // namespace

WordsDFA::WordsDFA() : nodes(1) {}

WordsDFA::WordsDFA(const std::vector<std::u16string>& words) : WordsDFA() {
  for (const auto& word : words) AddWord(word);
}

WordsDFA::WordsDFA(const std::vector<std::string>& words) : WordsDFA() {
  for (const auto& word : words) AddWord(ToLetterUnits(word));
}

int WordsDFA::FindChild(int node, char16_t c) const {
  for (int child = nodes[node].firstChild; child != NO_NODE; child = nodes[child].nextSibling) {
    if (nodes[child].value == c) return child;
  }
  return NO_NODE;
}

int WordsDFA::AddWord(std::u16string_view word) {
  table.clear();
  letters.clear();
  int node = Root();
  for (size_t i = 0; i < word.size(); ++i) {
    int child = FindChild(node, word[i]);
    if (child == NO_NODE) {
      child = static_cast<int>(nodes.size());
      Node added;
      added.value = word[i];
      added.nextSibling = nodes[node].firstChild;
      nodes.push_back(added);
      nodes[node].firstChild = child;
    }
    if (i + 1 == word.size()) nodes[child].isLast = true;
    node = child;
  }
  if (static_cast<int>(word.size()) > maxDepth) maxDepth = static_cast<int>(word.size());
  Reset();
  if (word.empty()) return -1;
  if (nodes[node].word < 0) nodes[node].word = wordCount++;
  return nodes[node].word;
}

void WordsDFA::Seal() {
  letters.clear();
  for (std::size_t i = 1; i < nodes.size(); ++i) letters.push_back(nodes[i].value);
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  const std::size_t stride = letters.size() + 1;
  if (nodes.size() * stride > kMaxTableEntries) {
    letters.clear();
    table.clear();
    return;
  }
  asciiCodes.fill(0);
  for (std::size_t i = 0; i < letters.size() && letters[i] < asciiCodes.size(); ++i) {
    asciiCodes[letters[i]] = static_cast<std::uint8_t>(i + 1);
  }
  table.assign(nodes.size() * stride, NO_NODE);
  for (std::size_t node = 0; node < nodes.size(); ++node) {
    for (int child = nodes[node].firstChild; child != NO_NODE; child = nodes[child].nextSibling) {
      table[node * stride + static_cast<std::size_t>(LetterCode(nodes[child].value))] = child;
    }
  }
}

int WordsDFA::WideLetterCode(char16_t c) const {
  auto it = std::lower_bound(letters.begin(), letters.end(), c);
  return it != letters.end() && *it == c ? static_cast<int>(it - letters.begin()) + 1 : 0;
}

void WordsDFA::Reset() {
  current = Root();
  currentDepth = 0;
}

WordsDFA::MatchResult WordsDFA::MatchChar(char16_t c) {
  ++currentDepth;
  if (currentDepth > maxDepth || current == NO_NODE) return {};
  current = Step(current, c);
  if (current == NO_NODE) return {};
  return {true, nodes[current].isLast};
}

bool WordsDFA::FoundWord(std::u16string_view word) {
  Reset();
  for (size_t i = 0; i < word.size(); ++i) {
    MatchResult r = MatchChar(word[i]);
    if (!r.matched) return false;
    if (r.isLast && i + 1 == word.size()) return true;
  }
  return false;
}
