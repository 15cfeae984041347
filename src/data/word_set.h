#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// The word list that decides extra words. Membership is exact: case, blanks and every character
// count, so the list and the desk must share one spelling.
//
// The words stay in one copy of the list's text, found through an open-addressed table of their
// places: a fraction of the heap a set of strings takes, and looked up as fast.
class WordSet {
 public:
  WordSet() = default;
  // One word per line; a line ends at a line feed, a carriage return or both, and is kept as is.
  explicit WordSet(std::string_view text);

  bool HasWord(std::string_view word) const;
  size_t Count() const { return count_; }
  // Heap bytes the list holds.
  size_t HeapBytes() const { return text_.capacity() + slots_.capacity() * sizeof(Slot); }

 private:
  static constexpr uint32_t kFree = std::numeric_limits<uint32_t>::max();
  struct Slot {
    uint32_t offset = kFree;  // where the word starts in text_
    uint32_t length = 0;
  };
  // The slot holding word, or the free slot where it would go.
  size_t Probe(std::string_view word) const;

  std::string text_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
  size_t count_ = 0;
};
