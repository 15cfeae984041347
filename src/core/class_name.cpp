/*
 * Demangles a type's runtime name and keeps what follows the last "::" outside template brackets.
 */
#include "core/class_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string SimpleClassName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free as deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    char c = full[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    // Depth keeps arguments whole: "A::B<C::D>" gives "B<C::D>".
    if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return full.substr(start);
}
