/*
 * Answers exact membership questions about a line-separated text by hashing each line to its place
 * in that text. Every question runs Index first, which fills the table once, and Probe then serves
 * both the filling and the lookups.
 */
#include "data/word_set.h"

#include <algorithm>
#include <bit>
#include <functional>

WordSet::WordSet(std::string_view text) : text_(text) {}

void WordSet::Index() const {
  std::call_once(indexed_, [this] {
    // Every line but the last ends at a separator: an upper bound on the words, so the table is
    // sized once.
    const auto separators =
        static_cast<size_t>(std::count_if(text_.begin(), text_.end(), [](char c) { return c == '\n' || c == '\r'; }));
    // Nine separators allow ten words, so 20 slots are wanted and 32 are made. The spare room also
    // guarantees that Probe meets a free slot and stops.
    slots_.resize(std::bit_ceil(std::max<size_t>((separators + 1) * 2, 16)));
    size_t start = 0;
    while (start < text_.size()) {
      size_t end = text_.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text_.size();
      const std::string_view word(text_.data() + start, end - start);
      // A repeated line lands on its first copy's slot, so count_ holds distinct words.
      Slot& slot = slots_[Probe(word)];
      if (slot.offset == kFree) {
        slot = Slot{static_cast<uint32_t>(start), static_cast<uint32_t>(word.size())};
        ++count_;
      }
      if (end == text_.size()) break;
      start = end + 1;
      // Without this skip, each CR LF pair would add an empty word.
      if (text_[end] == '\r' && start < text_.size() && text_[start] == '\n') ++start;
    }
  });
}

size_t WordSet::Probe(std::string_view word) const {
  const size_t mask = slots_.size() - 1;
  size_t i = std::hash<std::string_view>{}(word)&mask;
  for (;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.offset == kFree) return i;
    if (slot.length == word.size() && std::string_view(text_.data() + slot.offset, slot.length) == word) return i;
  }
}

bool WordSet::HasWord(std::string_view word) const {
  Index();
  return !slots_.empty() && slots_[Probe(word)].offset != kFree;
}

size_t WordSet::Count() const {
  Index();
  return count_;
}

size_t WordSet::HeapBytes() const {
  Index();
  return text_.capacity() + slots_.capacity() * sizeof(Slot);
}
