#pragma once

#include <atomic>
#include <cstdint>

// A count raised by every change of one kind of data anywhere (Tag names the kind), so that what
// is derived from such data and kept beside it (a desk's judging block) tells with one compare
// whether it may be out of date. A false alarm only costs a rebuild; a change missed would judge
// wrong, so the holder's copies and assignments count too, through a Mark member.
template <class Tag>
class ChangeCount {
 public:
  static std::uint64_t Now() { return count.load(std::memory_order_relaxed); }
  static void Raise() { count.fetch_add(1, std::memory_order_relaxed); }

  // Raises the count when the class holding it is made, copied, moved or assigned (a moved-from
  // holder is changed as well). Takes no room with [[no_unique_address]].
  struct Mark {
    Mark() { Raise(); }
    Mark(const Mark&) { Raise(); }
    Mark& operator=(const Mark&) {
      Raise();
      return *this;
    }
  };

 private:
  static inline std::atomic<std::uint64_t> count{0};
};
