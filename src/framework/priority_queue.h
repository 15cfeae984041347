#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace Nivra {

// A binary heap with a pluggable comparison (negative: the first comes out earlier). Slot 0 is the
// root and has the single child 1; every slot i >= 1 has the children 2i and 2i+1. Equal elements do
// not come out in push order (P, Q, R, S of one priority pop as P, S, R, Q); callers that need a
// stable order must break ties themselves.
//
// Every operation holds the queue's re-entrant lock; only the main thread uses it in practice.
template <class T>
class PriorityQueue {
 public:
  using Comparer = std::function<int(const T&, const T&)>;

  explicit PriorityQueue(Comparer comparer) : m_comparer(std::move(comparer)) {}

  // An absent element (a null pointer) is ignored.
  void Push(T t) {
    std::lock_guard lock(mutex_);
    if (IsAbsent(t)) return;
    m_data.push_back(std::move(t));
    std::size_t a = m_data.size() - 1;
    while (a > 0) {
      std::size_t p = a / 2;
      if (m_comparer(m_data[p], m_data[a]) <= 0) break;
      std::swap(m_data[p], m_data[a]);
      a = p;
    }
  }

  // The first element, or a default (absent) value when empty.
  T Pop() {
    std::lock_guard lock(mutex_);
    if (m_data.empty()) return T{};
    const long n = static_cast<long>(m_data.size());
    T result = std::move(m_data[0]);
    m_data[0] = std::move(m_data[n - 1]);
    long i = 0;
    for (;;) {
      long c = 2 * i;
      if (c > n - 2) break;
      if (c + 1 <= n - 2 && m_comparer(m_data[c + 1], m_data[c]) < 0) c = c + 1;
      if (m_comparer(m_data[i], m_data[c]) <= 0) break;
      std::swap(m_data[i], m_data[c]);
      i = c;
    }
    m_data.pop_back();
    return result;
  }

  T Top() const {
    std::lock_guard lock(mutex_);
    return m_data.empty() ? T{} : m_data[0];
  }

  std::size_t Size() const {
    std::lock_guard lock(mutex_);
    return m_data.size();
  }
  bool IsEmpty() const { return Size() == 0; }
  void Clear() {
    std::lock_guard lock(mutex_);
    m_data.clear();
  }

  bool IsExist(const T& t) const {
    std::lock_guard lock(mutex_);
    for (const auto& e : m_data) {
      if (e == t) return true;
    }
    return false;
  }

  // Removes the first stored element equal to t, then rebuilds the heap.
  void Remove(const T& t) {
    std::lock_guard lock(mutex_);
    for (auto it = m_data.begin(); it != m_data.end(); ++it) {
      if (*it == t) {
        m_data.erase(it);
        Remake();
        return;
      }
    }
  }

  // Pushes the elements one by one, in their array order, into a fresh heap.
  void Remake() {
    std::lock_guard lock(mutex_);
    std::vector<T> old;
    old.swap(m_data);
    for (auto& e : old) Push(std::move(e));
  }

  // Calls action on every element in pop order. The heap itself is left as it was, so equal
  // elements keep their pop order, and an action that throws leaves the queue whole.
  void ForEach(const std::function<void(const T&)>& action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    for (const auto& e : PopOrder()) action(e);
  }

  std::vector<T> ToArray() {
    std::vector<T> out;
    ForEach([&out](const T& e) { out.push_back(e); });
    return out;
  }

 private:
  // The elements in the order Pop would give them, from a copy of the heap.
  std::vector<T> PopOrder() {
    std::vector<T> heap = m_data;
    std::swap(heap, m_data);
    struct Restore {
      std::vector<T>& data;
      std::vector<T>& saved;
      ~Restore() { data = std::move(saved); }
    } restore{m_data, heap};
    std::vector<T> ordered;
    ordered.reserve(m_data.size());
    while (!m_data.empty()) ordered.push_back(Pop());
    return ordered;
  }

  static bool IsAbsent(const T& t) {
    if constexpr (std::is_pointer_v<T> || requires { t == nullptr; }) {
      return t == nullptr;
    } else {
      return false;
    }
  }

  std::vector<T> m_data;
  Comparer m_comparer;
  mutable std::recursive_mutex mutex_;
};

}  // namespace Nivra
