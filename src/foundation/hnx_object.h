// Root classes for objects that take part in class-based message lookup and
// in log tags. Class names are the demangled dynamic type without namespace,
// so every class gets its name without boilerplate.
#pragma once

#include <string>
#include <typeinfo>

namespace hnx {

std::string ClassNameOf(const std::type_info& type);

class TObject {
 public:
  virtual ~TObject() = default;
  std::string ClassName() const { return ClassNameOf(typeid(*this)); }
};

// An object with a name of its own; log tags show it beside the class name.
class TComponent : public TObject {
 public:
  std::string Name;
};

// A class reference: its name and a test whether an object is an instance of
// the class or of a descendant.
struct TClassRef {
  std::string name;
  bool (*isInstance)(const TObject*) = nullptr;

  bool IsInstance(const TObject* obj) const { return obj && isInstance && isInstance(obj); }
};

template <class T>
TClassRef ClassRef() {
  return TClassRef{ClassNameOf(typeid(T)),
                   [](const TObject* o) { return dynamic_cast<const T*>(o) != nullptr; }};
}

}  // namespace hnx
