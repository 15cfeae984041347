#pragma once

#include <initializer_list>
#include <string>

namespace engine {

// A shared library that only some runs call (the window's sound mixer and picture codec), opened
// the first time it is needed instead of by the loader at every start: each library linked in makes
// every start resolve its symbols and those of the libraries it brings, and a headless run never
// calls these. The functions are looked up by name with the types of the library's own header.
class LazyLibrary {
 public:
  // The names are tried in order (the versioned name first).
  LazyLibrary(const char* what, std::initializer_list<const char*> names);
  ~LazyLibrary();
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // True once the library is open and every Bind so far found its function; the first failure is
  // logged with the loader's reason.
  bool ok() const { return ok_; }

  // Sets `function` to the library's `name`, typed as declared: Bind(open, "Mix_OpenAudio") with
  // `decltype(&Mix_OpenAudio) open`.
  template <typename Function>
  void Bind(Function& function, const char* name) {
    function = reinterpret_cast<Function>(Find(name));
  }

 private:
  void* Find(const char* name);

  std::string what_;
  void* handle_ = nullptr;
  bool ok_ = false;
};

}  // namespace engine
