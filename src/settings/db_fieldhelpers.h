// Short builders for the field lists of the dataset modules.
#pragma once

#include <string>

#include "settings/recordset.h"

namespace hnx::fields {

inline TFieldDef Make(const char* name, TFieldType type, int size, const char* label, int width) {
  TFieldDef def;
  def.Name = name;
  def.DataType = type;
  def.Size = size;
  if (label) def.DisplayLabel = label;
  def.DisplayWidth = width;
  return def;
}

inline TFieldDef Str(const char* name, int size, const char* label = nullptr, int width = 0) {
  return Make(name, ftString, size, label, width);
}
inline TFieldDef Int(const char* name, const char* label = nullptr, int width = 0) {
  return Make(name, ftInteger, 0, label, width);
}
inline TFieldDef Small(const char* name, const char* label = nullptr, int width = 0) {
  return Make(name, ftSmallint, 0, label, width);
}
inline TFieldDef Float(const char* name, const char* label = nullptr, int width = 0) {
  return Make(name, ftFloat, 0, label, width);
}
inline TFieldDef Hidden(TFieldDef def) {
  def.Visible = false;
  return def;
}
// The ID column: the only key of the provider's statements.
inline TFieldDef Id(const char* name) {
  TFieldDef def = Int(name);
  def.InKey = def.InWhere = true;
  return def;
}

// An integer value of a field, or fallback when the field is null.
inline int64_t IntOr(const TField& field, int64_t fallback) {
  return field.IsNull() ? fallback : field.AsInteger();
}

}  // namespace hnx::fields
