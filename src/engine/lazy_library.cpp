#include "engine/lazy_library.h"

#include <dlfcn.h>

#include "engine/log.h"

namespace engine {

LazyLibrary::LazyLibrary(const char* what, std::initializer_list<const char*> names) : what_(what) {
  std::string reasons;
  for (const char* name : names) {
    handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_) break;
    const char* reason = ::dlerror();
    reasons += std::string(reasons.empty() ? "" : "; ") + (reason ? reason : name);
  }
  ok_ = handle_ != nullptr;
  if (!ok_) Log::Warning("Engine", "cannot open the " + what_ + " library: " + reasons);
}

// The library stays open for the process: what it made (sound chunks, pictures) may be released
// after its users are gone, at exit.
LazyLibrary::~LazyLibrary() = default;

void* LazyLibrary::Find(const char* name) {
  if (!handle_) return nullptr;
  void* address = ::dlsym(handle_, name);
  if (!address && ok_) {
    ok_ = false;
    Log::Warning("Engine", "the " + what_ + " library has no " + name);
  }
  return address;
}

}  // namespace engine
