/*
 * Derives class names from type information: the name is demangled through the C++ ABI and its
 * namespace part removed.
 */
#include "foundation/hnx_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace hnx {

namespace {

// The text after the last "::" that is not inside template brackets, so
// "hnx::TList<hnx::TWire>" gives "TList<hnx::TWire>".
std::string WithoutNamespace(const std::string& name) {
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Brackets and parentheses raise the depth, so a "::" inside them, as in template arguments,
    // is not a split point.
    if (c == '<' || c == '(') {
      ++depth;
    } else if (c == '>' || c == ')') {
      --depth;
    } else if (c == ':' && depth == 0 && i + 1 < name.size() && name[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return name.substr(start);
}

}  // namespace

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  const std::string full = (status == 0 && demangled) ? demangled.get() : type.name();
  return WithoutNamespace(full);
}

}  // namespace hnx
