/*
 * Builds a letter trie in one array and walks it, either along sibling lists or through a flat
 * table. AddWord grows the trie one node per new letter and sends the shared cursor back to the
 * root. Seal then numbers the distinct letters and fills the table that Step reads; any later
 * addition empties it, and Step falls back to FindChild. MatchChar and FoundWord move the cursor,
 * so they cannot share a trie between simultaneous walks.
 */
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
  // Children run in descending order of their letters: the scan ends at the first lower one.
  for (int child = nodes[node].firstChild; child != NO_NODE && nodes[child].value >= c;
       child = nodes[child].nextSibling) {
    if (nodes[child].value == c) return child;
  }
  return NO_NODE;
}

std::vector<WordsDFA::CharNode> WordsDFA::CharNode::subNodes() const {
  std::vector<CharNode> children;
  for (int child = dfa_->nodes[index_].firstChild; child != NO_NODE; child = dfa_->nodes[child].nextSibling) {
    children.push_back({dfa_, child});
  }
  return children;
}

WordsDFA::CharNode WordsDFA::CharNode::AddSubNode(char16_t c, bool isLast) {
  std::vector<Node>& nodes = dfa_->nodes;
  // The old rows know nothing of the new node or letter; an empty table makes Step use the child
  // lists.
  dfa_->table.clear();
  dfa_->letters.clear();
  int previous = NO_NODE;
  int next = nodes[index_].firstChild;
  while (next != NO_NODE && nodes[next].value > c) {
    previous = next;
    next = nodes[next].nextSibling;
  }
  if (next != NO_NODE && nodes[next].value == c) {
    // Adding "cart" after "car" must not clear the mark on the r.
    nodes[next].isLast = nodes[next].isLast || isLast;
    return {dfa_, next};
  }
  const int child = static_cast<int>(nodes.size());
  Node added;
  added.value = c;
  added.isLast = isLast;
  added.nextSibling = next;
  // The push can move the array, so links are held as indexes, not pointers.
  nodes.push_back(added);
  (previous == NO_NODE ? nodes[index_].firstChild : nodes[previous].nextSibling) = child;
  return {dfa_, child};
}

int WordsDFA::AddWord(std::u16string_view word) {
  CharNode node = RootNode();
  for (size_t i = 0; i < word.size(); ++i) node = node.AddSubNode(word[i], i + 1 == word.size());
  if (static_cast<int>(word.size()) > maxDepth) maxDepth = static_cast<int>(word.size());
  Reset();
  if (word.empty()) return -1;
  Node& end = nodes[node.Index()];
  if (end.word < 0) end.word = wordCount++;
  return end.word;
}

void WordsDFA::Seal() {
  letters.clear();
  // Starts past the root, whose value is no letter of a word.
  for (std::size_t i = 1; i < nodes.size(); ++i) letters.push_back(nodes[i].value);
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  const std::size_t stride = letters.size() + 1;
  // With 26 letters the stride is 27: 1,000 nodes need 27,000 entries and fit, 60,000 need
  // 1,620,000 and do not.
  if (nodes.size() * stride > kMaxTableEntries) {
    letters.clear();
    table.clear();
    return;
  }
  asciiCodes.fill(0);
  for (std::size_t i = 0; i < letters.size() && letters[i] < asciiCodes.size(); ++i) {
    asciiCodes[letters[i]] = static_cast<std::uint8_t>(i + 1);
  }
  // Letter codes start at 1, so column 0 stays NO_NODE in each row.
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
  // A miss lasts until Reset, and this test keeps NO_NODE from being used as an index in Step.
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
    // With only "cart" stored, "car" matches throughout but ends on an unmarked node, so it is not
    // found.
    if (r.isLast && i + 1 == word.size()) return true;
  }
  return false;
}
