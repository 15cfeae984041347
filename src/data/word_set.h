#pragma once

#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The word list that decides extra words. Membership is exact: case, blanks and every character
// count, so the list and the desk must share one spelling.
//
// The words stay in one copy of the list's text, found through an open-addressed table of their
// places: a fraction of the heap a set of strings takes, and looked up as fast. The table is built
// at the first question, not with the list: the list is loaded at every start, and nothing asks it
// anything before the first line is judged.
class WordSet {
 public:
  WordSet() = default;
  // One word per line; a line ends at a line feed, a carriage return or both, and is kept as is.
  explicit WordSet(std::string_view text);

  // Safe from several threads at once.
  bool HasWord(std::string_view word) const;
  size_t Count() const;
  // Heap bytes the list holds.
  size_t HeapBytes() const;

 private:
  static constexpr uint32_t kFree = std::numeric_limits<uint32_t>::max();
  struct Slot {
    uint32_t offset = kFree;  // where the word starts in text_
    uint32_t length = 0;
  };
  // The slot holding word, or the free slot where it would go.
  size_t Probe(std::string_view word) const;
  // Builds the table, once.
  void Index() const;

  std::string text_;
  mutable std::once_flag indexed_;
  mutable std::vector<Slot> slots_;  // a power of two long, at most half full
  mutable size_t count_ = 0;
};
