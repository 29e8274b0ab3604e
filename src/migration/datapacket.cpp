/*
 * Reads and writes the XML data packets declared in datapacket.h. ReadDataPacket turns the bytes
 * into UTF-8 and parses them with pugixml. It reads the field list recursively through ReadFields
 * and the rows through ReadRows, which gathers each ROW element's attributes and nested tables
 * into raw rows and passes them to EffectiveRows to apply the change log. Names and values are
 * converted to Windows-1252 on the way in, and WriteFields and WriteRows convert them back to
 * UTF-8 on the way out. Element and attribute names are matched ignoring case while reading.
 */
#include "migration/datapacket.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "foundation/hnx_stringutils.h"

namespace hnx::migration {

namespace {

// Row states of a saved change log (bits).
constexpr int kRowDeleted = 2;
constexpr int kRowInserted = 4;
constexpr int kRowModified = 8;

// Only the first strlen(prefix) characters are compared, ignoring case, so "ROW", "row" and
// "ROWcontacts" all match "ROW". A text shorter than the prefix is compared whole and does not
// match.
bool StartsWithText(const char* text, const char* prefix) {
  return SameText(std::string_view(text).substr(0, std::strlen(prefix)), prefix);
}

// An attribute found ignoring case (the toolkit writes WIDTH and SUBTYPE, others lower case).
pugi::xml_attribute AttributeIgnoringCase(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_attribute a : node.attributes())
    if (SameText(a.name(), name)) return a;
  // A null attribute, whose value() is the empty string, so callers read a missing attribute as
  // "".
  return {};
}

// Only element children count. On a null node there are no children and a null node comes back,
// which lets lookups be chained before a single check.
pugi::xml_node ChildIgnoringCase(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element && SameText(child.name(), name)) return child;
  return {};
}

// Turns the UTF-8 that pugixml hands out into the Windows-1252 the packet types hold.
std::string Text(const char* utf8) {
  return Utf8ToCp1252(utf8);
}

// Nested tables go one level deep in real files; the cap keeps a hostile file
// from exhausting the stack of the readers, which recurse per level.
constexpr int kMaxNesting = 16;

// depth is 0 for METADATA/FIELDS, so up to 17 levels are read before the error. Only FIELD
// elements count. A missing attrname or fieldtype gives an empty text, and a missing or
// non-numeric width gives 0.
std::vector<TPacketField> ReadFields(const pugi::xml_node& fieldsNode, int depth) {
  if (depth > kMaxNesting)
    throw EDataPacketError("nested tables deeper than " + std::to_string(kMaxNesting) + " levels");
  std::vector<TPacketField> fields;
  for (pugi::xml_node node : fieldsNode.children()) {
    if (node.type() != pugi::node_element || !SameText(node.name(), "FIELD")) continue;
    TPacketField field;
    field.Name = Text(AttributeIgnoringCase(node, "attrname").value());
    field.FieldType = AttributeIgnoringCase(node, "fieldtype").value();
    field.SubType = AttributeIgnoringCase(node, "subtype").value();
    field.Width = StrToIntDef(AttributeIgnoringCase(node, "width").value(), 0);
    if (pugi::xml_node nested = ChildIgnoringCase(node, "FIELDS"))
      field.Nested = ReadFields(nested, depth + 1);
    fields.push_back(std::move(field));
  }
  return fields;
}

// Replaces the first item of that name or appends one. index holds the
// items' positions by name, built on first use, so a long log stays linear.
template <typename T>
void SetNamed(std::vector<std::pair<std::string, T>>& items,
              std::unordered_map<std::string, size_t>& index, const std::string& name, T&& value) {
  // While index is built, emplace keeps the first position of a repeated name, so later items of
  // that name stay untouched; for items a, b, a and name a, position 0 is updated. Each index must
  // belong to exactly one vector.
  if (index.empty())
    for (size_t i = 0; i < items.size(); ++i) index.emplace(items[i].first, i);
  const auto [it, added] = index.emplace(name, items.size());
  if (added)
    items.emplace_back(name, std::move(value));
  else
    items[it->second].second = std::move(value);
}

// A row as read, plus its RowState bits and the lazy name indexes that SetNamed keeps for its
// Values and Nested lists.
struct TRawRow {
  TPacketRow row;
  int state = 0;
  std::unordered_map<std::string, size_t> valueIndex;
  std::unordered_map<std::string, size_t> nestedIndex;
};

// The change's values overwrite or extend the target's. A nested table of the change replaces the
// target's table of that name whole; its rows are not merged. The change is left moved from.
void Merge(TRawRow& target, TPacketRow&& change) {
  for (auto& [name, value] : change.Values)
    SetNamed(target.row.Values, target.valueIndex, name, std::move(value));
  for (auto& [name, rows] : change.Nested)
    SetNamed(target.row.Nested, target.nestedIndex, name, std::move(rows));
}

// The change log "entry base kind entry base kind ...": entries are 1-based
// row positions; a modification names the row it changes as its base.
std::vector<std::vector<int>> ParseChangeLog(const std::string& text) {
  // Any token that is not an integer discards the whole log, which EffectiveRows then treats as
  // absent. A trailing group of fewer than three numbers is dropped: "2 1 8 3" gives one triple
  // {2,1,8}.
  std::vector<std::vector<int>> triples;
  std::istringstream in(text);
  std::vector<int> current;
  std::string token;
  while (in >> token) {
    int value = 0;
    if (!TryStrToInt(token, value)) return {};
    current.push_back(value);
    if (current.size() == 3) {
      triples.push_back(current);
      current.clear();
    }
  }
  return triples;
}

// First applies the log triples in order. A second pass then drops rows whose own RowState has the
// deleted bit and, only when there is no usable log, folds modified rows into the kept row before
// them. target[i] is the row that row i was merged into, and i itself for a row still holding its
// own values. The kept rows come back in file order.
TPacketRows EffectiveRows(std::vector<TRawRow> raw, const std::string& changeLog) {
  const int n = static_cast<int>(raw.size());
  std::vector<bool> keep(raw.size(), true);
  std::vector<int> target(raw.size());
  for (int i = 0; i < n; ++i) target[static_cast<size_t>(i)] = i;
  const auto triples = ParseChangeLog(changeLog);
  auto valid = [n](int i) { return i >= 0 && i < n; };
  // The row that now holds what was written into row i (changes chain up).
  auto holder = [&target](int i) {
    // Walks to the end of the chain, pointing each visited row at its grandparent so later walks
    // are shorter. With target 0,0,1 and i=2, target[2] becomes 0 and 0 is returned.
    while (target[static_cast<size_t>(i)] != i) {
      int& next = target[static_cast<size_t>(i)];
      next = target[static_cast<size_t>(next)];
      i = next;
    }
    return i;
  };
  // A row is an entry of the log once; a repeated or circular entry is ignored.
  std::vector<bool> logged(raw.size(), false);
  for (const auto& t : triples) {
    // Log positions are 1-based and become 0-based here. An entry outside the rows is ignored.
    const int entry = t[0] - 1, base = t[1] - 1, kind = t[2];
    if (!valid(entry) || logged[static_cast<size_t>(entry)]) continue;
    logged[static_cast<size_t>(entry)] = true;
    // A modification with a usable base wins even if the deleted bit is also set. For "2 1 8" then
    // "3 2 8", row 1 is merged into row 0, then row 2's base resolves through target to row 0 as
    // well. One row remains, with row 2's values laid over row 1's over row 0's.
    if ((kind & kRowModified) && valid(base) && base != entry) {
      const int into = holder(base);
      // The base's chain already ends in this entry, so merging would close a cycle; the triple is
      // skipped.
      if (into == entry) continue;
      Merge(raw[static_cast<size_t>(into)], std::move(raw[static_cast<size_t>(entry)].row));
      target[static_cast<size_t>(entry)] = into;
      keep[static_cast<size_t>(entry)] = false;
    } else if (kind & kRowDeleted) {
      keep[static_cast<size_t>(entry)] = false;
      if (valid(base)) keep[static_cast<size_t>(holder(base))] = false;
    }
  }
  // lastKept follows only rows that stay, so a modification without a log is merged into the
  // nearest earlier surviving row.
  int lastKept = -1;
  for (int i = 0; i < n; ++i) {
    TRawRow& r = raw[static_cast<size_t>(i)];
    if (!keep[static_cast<size_t>(i)]) continue;
    // A row whose own state says deleted is dropped even when the log did not name it.
    if (r.state & kRowDeleted) {
      keep[static_cast<size_t>(i)] = false;
    } else if (triples.empty() && (r.state & kRowModified) && !(r.state & kRowInserted) &&
               lastKept >= 0) {
      // Without a log a modification follows the row it changes.
      Merge(raw[static_cast<size_t>(lastKept)], std::move(r.row));
      keep[static_cast<size_t>(i)] = false;
    } else {
      lastKept = i;
    }
  }
  TPacketRows rows;
  for (int i = 0; i < n; ++i)
    if (keep[static_cast<size_t>(i)]) rows.push_back(std::move(raw[static_cast<size_t>(i)].row));
  return rows;
}

// Rows are elements whose name begins with ROW in any case. The RowState attribute becomes the
// state, and every other attribute becomes a value, with both name and text converted to
// Windows-1252. A field counts as a nested table when it has nested fields or the type nested.
TPacketRows ReadRows(const pugi::xml_node& container, const std::vector<TPacketField>& fields,
                     const std::string& changeLog) {
  // The nested tables by element name, so each row's children are walked once.
  std::unordered_map<std::string, size_t> nestedByName;
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].Nested.empty() || SameText(fields[i].FieldType, "nested"))
      nestedByName.emplace(LowerCase(Cp1252ToUtf8(fields[i].Name)), i);
  std::vector<TRawRow> raw;
  for (pugi::xml_node node : container.children()) {
    if (node.type() != pugi::node_element || !StartsWithText(node.name(), "ROW")) continue;
    TRawRow r;
    for (pugi::xml_attribute a : node.attributes()) {
      if (SameText(a.name(), "RowState"))
        r.state = StrToIntDef(a.value(), 0);
      else
        r.row.Values.emplace_back(Text(a.name()), Text(a.value()));
    }
    if (!nestedByName.empty()) {
      // The first element of each nested table, in the order of the fields.
      std::vector<std::pair<size_t, pugi::xml_node>> found;
      std::unordered_set<size_t> taken;
      // Child elements are matched in lower case against the nested field names. Only the first
      // element per field is taken, and sorting by field index puts the tables in field order
      // whatever their order in the file. A table with no element is absent from the row rather
      // than empty.
      for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        const auto it = nestedByName.find(LowerCase(child.name()));
        if (it != nestedByName.end() && taken.insert(it->second).second)
          found.emplace_back(it->second, child);
      }
      std::sort(found.begin(), found.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      // Nested rows get no change log, so only their own RowState bits apply to them in
      // EffectiveRows.
      for (const auto& [index, child] : found)
        r.row.Nested.emplace_back(fields[index].Name,
                                  ReadRows(child, fields[index].Nested, std::string()));
    }
    raw.push_back(std::move(r));
  }
  return EffectiveRows(std::move(raw), changeLog);
}

// SUBTYPE and WIDTH are written only when set. A nested field gets its own FIELDS and an empty
// PARAMS, the shape ReadFields and ReadRows read back.
void WriteFields(pugi::xml_node parent, const std::vector<TPacketField>& fields) {
  pugi::xml_node fieldsNode = parent.append_child("FIELDS");
  for (const TPacketField& field : fields) {
    pugi::xml_node node = fieldsNode.append_child("FIELD");
    node.append_attribute("attrname") = Cp1252ToUtf8(field.Name).c_str();
    node.append_attribute("fieldtype") = field.FieldType.c_str();
    if (!field.SubType.empty()) node.append_attribute("SUBTYPE") = field.SubType.c_str();
    if (field.Width > 0) node.append_attribute("WIDTH") = field.Width;
    if (!field.Nested.empty()) {
      WriteFields(node, field.Nested);
      node.append_child("PARAMS");
    }
  }
}

// Each nested table is written as a child element named after the table, holding elements named
// ROW plus that name (ROWcontacts inside contacts). ReadRows accepts these through its ROW prefix
// match. No RowState is written, so every row reads back as it stands.
void WriteRows(pugi::xml_node container, const TPacketRows& rows, const std::string& rowElement) {
  for (const TPacketRow& row : rows) {
    pugi::xml_node node = container.append_child(rowElement.c_str());
    for (const auto& [name, value] : row.Values)
      node.append_attribute(Cp1252ToUtf8(name).c_str()) = Cp1252ToUtf8(value).c_str();
    for (const auto& [name, nestedRows] : row.Nested) {
      const std::string element = Cp1252ToUtf8(name);
      WriteRows(node.append_child(element.c_str()), nestedRows, "ROW" + element);
    }
  }
}

}  // namespace

// The match is exact and case-sensitive, unlike FindNested and FindField. nullptr means the
// attribute was absent, that is, a null value.
const std::string* TPacketRow::Find(const std::string& name) const {
  for (const auto& [n, v] : Values)
    if (n == name) return &v;
  return nullptr;
}

const TPacketRows* TPacketRow::FindNested(const std::string& name) const {
  for (const auto& [n, rows] : Nested)
    if (SameText(n, name)) return &rows;
  return nullptr;
}

// Replaces the first value of that exact name, or appends one at the end.
void TPacketRow::Set(const std::string& name, const std::string& value) {
  for (auto& [n, v] : Values)
    if (n == name) {
      v = value;
      return;
    }
  Values.emplace_back(name, value);
}

const TPacketField* TDataPacket::FindField(const std::string& name) const {
  for (const TPacketField& field : Fields)
    if (SameText(field.Name, name)) return &field;
  return nullptr;
}

TDataPacket ReadDataPacket(const std::string& bytes, const std::string& fileName) {
  std::string utf8 = bytes;
  // Any other input was converted to UTF-8 here, so the buffer is then parsed as UTF-8 whatever
  // its declaration says.
  if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
  // Files written with the Windows code page carry its bytes as they are.
  if (!IsValidUtf8(utf8)) utf8 = Cp1252ToUtf8(utf8);
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed)
    throw EDataPacketError(fileName + ": no valid XML (" + parsed.description() + " at byte " +
                           std::to_string(parsed.offset) + ")");
  // ChildIgnoringCase returns a null node on a null parent, so the three lookups chain and one
  // check covers them all.
  const pugi::xml_node packet = ChildIgnoringCase(doc, "DATAPACKET");
  const pugi::xml_node metadata = ChildIgnoringCase(packet, "METADATA");
  const pugi::xml_node fields = ChildIgnoringCase(metadata, "FIELDS");
  if (!packet || !metadata || !fields)
    throw EDataPacketError(fileName + ": no data packet (DATAPACKET/METADATA/FIELDS missing)");
  TDataPacket result;
  // Errors of ReadFields, such as too deep nesting, get the file name in front.
  try {
    result.Fields = ReadFields(fields, 0);
  } catch (const EDataPacketError& e) {
    throw EDataPacketError(fileName + ": " + e.what());
  }
  // Without PARAMS or CHANGE_LOG the log is empty. Without ROWDATA the packet has fields but no
  // rows.
  const std::string changeLog =
      AttributeIgnoringCase(ChildIgnoringCase(metadata, "PARAMS"), "CHANGE_LOG").value();
  if (pugi::xml_node rowData = ChildIgnoringCase(packet, "ROWDATA"))
    result.Rows = ReadRows(rowData, result.Fields, changeLog);
  return result;
}

// An empty PARAMS is written, so reading the result back applies no log. The output is indented by
// two spaces.
std::string WriteDataPacket(const TDataPacket& packet) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  pugi::xml_node root = doc.append_child("DATAPACKET");
  root.append_attribute("Version") = "2.0";
  pugi::xml_node metadata = root.append_child("METADATA");
  WriteFields(metadata, packet.Fields);
  metadata.append_child("PARAMS");
  WriteRows(root.append_child("ROWDATA"), packet.Rows, "ROW");
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace hnx::migration
