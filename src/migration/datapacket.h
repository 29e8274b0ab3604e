// The XML data packets in which older versions kept their settings tables,
// one file per table: METADATA/FIELDS with one FIELD per column (attrname,
// fieldtype, WIDTH, SUBTYPE; nested tables carry FIELDS of their own) and
// ROWDATA with one ROW per record, the values as attributes, the rows of a
// nested table as child elements.
//
// Reading applies a saved change log: rows marked deleted are left out and
// the values of a modification are laid over the row they change, so the
// rows handed out are the records as the old program showed them.
// Texts come out as Windows-1252; the file may be UTF-8 (with or without a
// declaration or byte-order mark) or Windows-1252.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hnx::migration {

// A file that is not a data packet, or a value that does not fit its field.
class EDataPacketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPacketField {
  std::string Name;       // attrname
  std::string FieldType;  // "string", "i2", "i4", "boolean", "r8", "nested", ...
  std::string SubType;    // "Money" for currency fields
  int Width = 0;
  std::vector<TPacketField> Nested;  // the columns of a nested table
};

struct TPacketRow;
using TPacketRows = std::vector<TPacketRow>;

struct TPacketRow {
  // Attribute name and value; an absent attribute is a null value.
  std::vector<std::pair<std::string, std::string>> Values;
  // The rows of each nested table, by the nested field's name.
  std::vector<std::pair<std::string, TPacketRows>> Nested;

  const std::string* Find(const std::string& name) const;
  const TPacketRows* FindNested(const std::string& name) const;
  void Set(const std::string& name, const std::string& value);
};

struct TDataPacket {
  std::vector<TPacketField> Fields;
  TPacketRows Rows;

  // The field of that name, ignoring case; nullptr when there is none.
  const TPacketField* FindField(const std::string& name) const;
};

// Parses the bytes of a file; fileName only names it in errors.
TDataPacket ReadDataPacket(const std::string& bytes, const std::string& fileName);
// The packet as a UTF-8 XML document without a change log.
std::string WriteDataPacket(const TDataPacket& packet);

}  // namespace hnx::migration
