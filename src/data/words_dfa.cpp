#include "data/words_dfa.h"

#include "data/letter_block.h"

CharNode* CharNode::AddSubNode(char16_t c, bool last) {
  for (auto it = subNodes.begin(); it != subNodes.end(); ++it) {
    if (it->value == c) {
      it->isLast = it->isLast || last;
      return &*it;
    }
    if (it->value < c) return &*subNodes.insert(it, CharNode(c, last));
  }
  subNodes.emplace_back(c, last);
  return &subNodes.back();
}

const CharNode* CharNode::FindSubNode(char16_t c) const {
  for (const CharNode& node : subNodes) {
    if (node.value == c) return &node;
  }
  return nullptr;
}

WordsDFA::WordsDFA() : root(u'_', false), current(&root) {}

WordsDFA::WordsDFA(const std::vector<std::u16string>& words) : WordsDFA() {
  for (const auto& word : words) AddWord(word);
}

WordsDFA::WordsDFA(const std::vector<std::string>& words) : WordsDFA() {
  for (const auto& word : words) AddWord(ToLetterUnits(word));
}

int WordsDFA::AddWord(std::u16string_view word) {
  CharNode* node = &root;
  for (size_t i = 0; i < word.size(); ++i) node = node->AddSubNode(word[i], i + 1 == word.size());
  if (static_cast<int>(word.size()) > maxDepth) maxDepth = static_cast<int>(word.size());
  // Adding can move nodes; a walk always starts again from the root.
  Reset();
  if (word.empty()) return -1;
  if (node->word < 0) node->word = wordCount++;
  return node->word;
}

void WordsDFA::Reset() {
  current = &root;
  currentDepth = 0;
}

WordsDFA::MatchResult WordsDFA::MatchChar(char16_t c) {
  ++currentDepth;
  if (currentDepth > maxDepth || current == nullptr) return {};
  current = current->FindSubNode(c);
  if (current == nullptr) return {};
  return {true, current->IsLast()};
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
