/*
 * Moves the old XML settings files into the SQLite tables. A TDBAbstractCDS holds a field layout.
 * LoadFromXmlFile checks that every layout field exists in the file, converts each attribute text
 * with ParsePacketValue, and loads the top-level rows into the record set, keeping each record's
 * nested-table rows in nested_ by bookmark. InsertAll then inserts every record with fresh MainIDs
 * and keeps each statement as SQL text for the <table>_insert.sql script. The free functions
 * derive table and column names and SQL types from a layout, check a layout against a table
 * definition, and turn values back into packet texts or SQL literals.
 */
#include "migration/db_abstractcds.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "settings/db_sqliteconnection.h"
#include "settings/db_tabledefs.h"

namespace hnx::migration {

namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

// Currency and float both load as floating point; only InsertAll rounds currency to an integer
// later. A nested field has no record-set type.
TFieldType RecordSetType(TCDSFieldKind kind) {
  switch (kind) {
    case cfString:
      return ftString;
    case cfSmallint:
      return ftSmallint;
    case cfInteger:
      return ftInteger;
    case cfBoolean:
      return ftBoolean;
    case cfCurrency:
    case cfFloat:
      return ftFloat;
    case cfNested:
      break;
  }
  return ftUnknown;
}

// The record set takes the old file's fields; texts are not cut, so nothing
// of a value is lost on the way into the database.
std::vector<TFieldDef> RecordSetDefs(const std::vector<TCDSField>& layout) {
  std::vector<TFieldDef> defs;
  for (const TCDSField& f : layout) {
    if (f.Kind == cfNested) continue;
    TFieldDef def;
    def.Name = f.FieldName;
    def.DataType = RecordSetType(f.Kind);
    def.Required = f.Required;
    defs.push_back(def);
  }
  return defs;
}

// to_chars without a precision gives the shortest text that reads back to the same double, such as
// "0.1" or "1e+20".
std::string ShortestText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The whole text must be a base-10 integer with an optional sign. A value beyond int64 fails
// through from_chars' error code instead of wrapping.
bool ParseInteger(const std::string& text, int64_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last;
}

// "1,5" becomes 1.5. "1,234,5" (two commas) and "1.234,5" (a point is present) stay as they are
// and then fail because the text is not consumed in full. Infinity and NaN are refused by
// isfinite.
bool ParseFloat(std::string text, double& value) {
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  // A comma written as the decimal separator, where no point is.
  if (text.find('.') == std::string::npos) {
    const size_t comma = text.find(',');
    if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos)
      text[comma] = '.';
  }
  const char* last = text.data() + text.size();
  const auto result = std::from_chars(text.data(), last, value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

const TPacketField* FindFileField(const std::vector<TPacketField>& fileFields,
                                  const std::string& name) {
  for (const TPacketField& f : fileFields)
    if (SameText(f.Name, name)) return &f;
  return nullptr;
}

// The names the file gives the non-nested fields, looked up once rather than
// per row; empty for a field the file lacks (no attribute has that name).
std::vector<std::string> FileNamesOf(const std::vector<TCDSField>& fields,
                                     const std::vector<TPacketField>& fileFields) {
  std::vector<std::string> names;
  for (const TCDSField& f : fields) {
    if (f.Kind == cfNested) continue;
    const TPacketField* fileField = FindFileField(fileFields, f.FieldName);
    names.push_back(fileField ? fileField->Name : std::string());
  }
  return names;
}

// True for a regular file, false when nothing is there. Anything else at the
// path (a folder, a device, a pipe, a dangling link) is an error: reading it
// could block or never end, and taking it as missing would drop the table's rows.
bool OldFileIsPresent(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    // Other lstat failures, such as a folder that can not be searched, are errors rather than a
    // missing file.
    throw EDataPacketError(path + ": " + std::strerror(errno));
  }
  // lstat looks at a link itself and stat follows it. A link to a regular file is accepted; one to
  // nothing or to a folder is refused.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EDataPacketError(path + ": keine lesbare Datei");
  return true;
}

// The reverse of KindOfPacketField, used for writing. Currency becomes r8 with the Money subtype
// so it reads back as currency, and only strings carry a width.
TPacketField PacketFieldOf(const TCDSField& f) {
  TPacketField field;
  field.Name = f.FieldName;
  switch (f.Kind) {
    case cfString:
      field.FieldType = "string";
      field.Width = f.Size;
      break;
    case cfSmallint:
      field.FieldType = "i2";
      break;
    case cfInteger:
      field.FieldType = "i4";
      break;
    case cfBoolean:
      field.FieldType = "boolean";
      break;
    case cfCurrency:
      field.FieldType = "r8";
      field.SubType = "Money";
      break;
    case cfFloat:
      field.FieldType = "r8";
      break;
    case cfNested:
      field.FieldType = "nested";
      for (const TCDSField& n : f.Nested) field.Nested.push_back(PacketFieldOf(n));
      break;
  }
  return field;
}

// Pointers into layout, valid while that vector is unchanged. Their order is the order of the
// record-set columns set up in the constructor.
std::vector<const TCDSField*> ValueFields(const std::vector<TCDSField>& layout) {
  std::vector<const TCDSField*> fields;
  for (const TCDSField& f : layout)
    if (f.Kind != cfNested) fields.push_back(&f);
  return fields;
}

// Null values are left out, since an absent attribute reads back as null. Fields and values pair
// by position and stop at the shorter list.
TPacketRow PacketRowOf(const std::vector<const TCDSField*>& fields,
                       const std::vector<TFieldValue>& values) {
  TPacketRow row;
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i)
    if (!IsNullValue(values[i]))
      row.Values.emplace_back(fields[i]->FieldName, PacketText(values[i], fields[i]->Kind));
  return row;
}

// A default expression as a value: quoted texts lose their quotes.
TFieldValue DefaultValue(const TCDSField& f) {
  // One pair of enclosing quotes is removed, so 'abc' gives abc, while 12 for an integer field
  // gives 12.
  std::string text = Trim(f.DefaultExpression);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    text = text.substr(1, text.size() - 2);
  return ParsePacketValue(text, f.Kind);
}

}  // namespace

// ------------------------------------------------------------------ names

std::string TableNameOf(const TDBAbstractCDS& module) {
  // The class TDBMachines gives machines, and the contacts module maps to crimpcontacts. Any other
  // name is only lowercased.
  const std::string name = LowerCase(module.ClassName());
  if (name == "tcontactsmodule") return "crimpcontacts";
  return StartsWithIgnoringCase(name, "tdb") ? name.substr(3) : name;
}

std::string TableNameOf(const TCDSField& nestedField) {
  return LowerCase(ColumnNameOf(nestedField));
}

std::string ColumnNameOf(const TCDSField& field) {
  // Prefixes are tried in this order ignoring case, so dstName gives Name. A name with neither
  // prefix is used as it stands.
  for (const char* prefix : {"dst", "contacttable"})
    if (StartsWithIgnoringCase(field.ComponentName, prefix))
      return field.ComponentName.substr(std::string(prefix).size());
  return field.ComponentName;
}

// A string of size 40 with default '' gives "varchar (40) default ''". Booleans and currency go
// into int columns. CheckLayout compares this text exactly, so its spelling must match the table
// definitions.
std::string SQLTypeOf(const TCDSField& field) {
  std::string type;
  switch (field.Kind) {
    case cfString:
      type = "varchar (" + std::to_string(field.Size) + ")";
      break;
    case cfSmallint:
    case cfInteger:
    case cfBoolean:
    case cfCurrency:
      type = "int";
      break;
    case cfFloat:
      type = "float";
      break;
    default:
      throw std::runtime_error("Data-Type not supported in CreateSQLTable");
  }
  if (!field.DefaultExpression.empty()) type += " default " + field.DefaultExpression;
  return type;
}

// Walks the layout against the definition in order. Each non-nested field must match the next
// column by name (ignoring case) and exact SQL type. Each nested field must match the next child
// table by name and is checked recursively. Counting starts after the first column, or the first
// two for a child table, which the layout does not describe. Every column and child must be used;
// any mismatch throws std::logic_error.
void CheckLayout(const std::vector<TCDSField>& layout, const TTableDef& def) {
  auto fail = [&](const std::string& what) {
    throw std::logic_error("Layout der alten Datei passt nicht zur Tabelle " + def.Name + ": " +
                           what);
  };
  size_t column = def.IsChild ? 2 : 1;
  size_t child = 0;
  for (const TCDSField& f : layout) {
    if (f.Kind == cfNested) {
      if (child >= def.Children.size()) fail("verschachtelte Tabelle " + f.FieldName + " zu viel");
      const TTableDef* childDef = FindTableDef(def.Children[child++]);
      if (!childDef || childDef->Name != TableNameOf(f))
        fail("verschachtelte Tabelle " + f.FieldName);
      CheckLayout(f.Nested, *childDef);
      continue;
    }
    if (column >= def.Columns.size()) fail("Spalte " + ColumnNameOf(f) + " zu viel");
    const TColumnDef& c = def.Columns[column++];
    if (!SameText(ColumnNameOf(f), c.Name) || SQLTypeOf(f) != c.SqlType)
      fail(ColumnNameOf(f) + " " + SQLTypeOf(f) + " statt " + c.Name + " " + c.SqlType);
  }
  if (column != def.Columns.size()) fail("Spalte " + def.Columns[column].Name + " fehlt");
  if (child != def.Children.size()) fail("Tabelle " + def.Children[child] + " fehlt");
}

// ------------------------------------------------------------------ values

TFieldValue ParsePacketValue(const std::string& text, TCDSFieldKind kind) {
  // Strings come back untouched, so an empty string stays an empty text; for any other kind a
  // blank text is null.
  if (kind == cfString) return text;
  const std::string t = Trim(text);
  if (t.empty()) return std::monostate{};
  switch (kind) {
    case cfSmallint:
    case cfInteger: {
      int64_t value = 0;
      if (ParseInteger(t, value)) return value;
      double d = 0;
      // A whole number written as a float below 9e15 in magnitude is accepted: "12.0" or "12,0"
      // gives 12, while "12.5" throws.
      if (ParseFloat(t, d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return static_cast<int64_t>(d);
      throw EDataPacketError("'" + text + "' ist keine ganze Zahl");
    }
    case cfBoolean: {
      // Words match ignoring case. Both 1 and -1 count as true; any other number is an error.
      if (SameText(t, "TRUE") || t == "1" || t == "-1") return int64_t{1};
      if (SameText(t, "FALSE") || t == "0") return int64_t{0};
      throw EDataPacketError("'" + text + "' ist kein Wahrheitswert");
    }
    case cfCurrency:
    case cfFloat: {
      double value = 0;
      if (!ParseFloat(t, value)) throw EDataPacketError("'" + text + "' ist keine Zahl");
      // Beyond the currency type's range no saved file holds it, and the
      // integer column could not take it.
      if (kind == cfCurrency && std::fabs(value) > 922337203685477.5807)
        throw EDataPacketError("'" + text +
                               "' liegt au\xDF"
                               "erhalb des W\xE4hrungsbereichs");
      return value;
    }
    default:
      break;
  }
  // Reached only for cfNested, which holds no value of its own.
  throw EDataPacketError("Feldtyp ohne Werte");
}

TCDSFieldKind KindOfPacketField(const TPacketField& field) {
  // Type names compare in lower case. Unsigned and 8-bit integers map to smallint or integer. r8,
  // r4 and fixed types become currency only with the Money subtype. Any type not listed, string
  // included, reads as a string.
  const std::string type = LowerCase(field.FieldType);
  if (type == "nested" || !field.Nested.empty()) return cfNested;
  if (type == "i2" || type == "ui1" || type == "i1") return cfSmallint;
  if (type == "i4" || type == "ui2" || type == "ui4" || type == "i8") return cfInteger;
  if (type == "boolean") return cfBoolean;
  if (type == "r8" || type == "r4" || type.rfind("fixed", 0) == 0)
    return SameText(field.SubType, "Money") ? cfCurrency : cfFloat;
  return cfString;
}

// Builds a layout from the file itself. The file's name serves as both component and field name,
// and its width as size. These fields are not required and have no default.
std::vector<TCDSField> LayoutOfPacket(const std::vector<TPacketField>& fields) {
  std::vector<TCDSField> layout;
  for (const TPacketField& f : fields) {
    TCDSField field;
    field.ComponentName = field.FieldName = f.Name;
    field.Kind = KindOfPacketField(f);
    field.Size = f.Width;
    if (field.Kind == cfNested) field.Nested = LayoutOfPacket(f.Nested);
    layout.push_back(std::move(field));
  }
  return layout;
}

std::string PacketText(const TFieldValue& value, TCDSFieldKind kind) {
  // A non-null boolean comes out as TRUE or FALSE. A number is on when non-zero; a text is on only
  // when it reads TRUE ignoring case.
  if (kind == cfBoolean && !IsNullValue(value)) {
    const bool on = std::holds_alternative<double>(value) ? std::get<double>(value) != 0
                    : std::holds_alternative<int64_t>(value)
                        ? std::get<int64_t>(value) != 0
                        : SameText(std::get<std::string>(value), "TRUE");
    return on ? "TRUE" : "FALSE";
  }
  if (const auto* d = std::get_if<double>(&value)) return ShortestText(*d);
  return ValueToText(value);
}

// A double with neither point nor exponent gets ".0" so SQL reads it as a real: 3.0 gives 3.0, and
// 1e+20 stays as it is. Text is quoted with inner quotes doubled, so it's becomes 'it''s'.
std::string SqlLiteral(const TFieldValue& value) {
  if (IsNullValue(value)) return "NULL";
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    std::string text = ShortestText(*d);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }
  std::string quoted = "'";
  for (char c : std::get<std::string>(value)) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

void SaveScriptFile(const std::string& folder, const std::string& fileName,
                    const std::string& text) {
  // An empty folder turns script saving off. A failed write is only logged, so a script never
  // stops the migration. The text is stored as UTF-8.
  if (folder.empty()) return;
  try {
    WriteFileAtomic(folder + fileName, Cp1252ToUtf8(text));
  } catch (const std::exception& e) {
    LogWarn("SaveScriptFile", fileName + " nicht gespeichert: " + e.what());
  }
}

// ------------------------------------------------------------------ TDBAbstractCDS

TDBAbstractCDS::TDBAbstractCDS(TDBSQLiteConnection& connection, std::vector<TCDSField> layout,
                               bool nestedTable)
    : TDBAbstract(connection), layout_(std::move(layout)), nestedTable_(nestedTable) {
  // The record set gets no provider. Its columns are the non-nested layout fields in layout order,
  // which ReadRowValues and InsertAll rely on.
  AutoApply = false;
  LocalMode = true;
  RecordSet().SetProvider(nullptr);
  SetFields(RecordSetDefs(layout_));
}

void TDBAbstractCDS::dstAfterPost(TRecordSet&) {
  FireCountsChanged();
}

void TDBAbstractCDS::SetDefaults(TRecordSet& dataset) {
  LogDetailObj(this, "Neuer Datensatz eingef\xFCgt");
  // The layout's default expressions are set first; the Defaults list is copied onto the new
  // record after them.
  for (const TCDSField& f : layout_)
    if (f.Kind != cfNested && !f.DefaultExpression.empty())
      dataset.FieldByName(f.FieldName).SetValue(DefaultValue(f));
  CopyFromStringlist(dataset, Defaults, false);
}

void TDBAbstractCDS::LoadFromXmlFile(const std::string& fileName) {
  // fileName_ is kept before reading because the errors of ReadRowValues and CheckFieldsPresent
  // name it. A missing file gives an empty record set, not an error. AfterXmlLoad runs in both
  // cases, before the record set's change log is merged.
  RecordSet().Close();
  nested_.clear();
  fileName_ = fileName;
  if (OldFileIsPresent(fileName)) {
    LoadExistingFile(fileName);
  } else {
    LogInfo(ClassName(), "Alte Datei nicht vorhanden: " + fileName);
    RecordSet().CreateDataSet();
  }
  AfterXmlLoad();
  RecordSet().MergeChangeLog();
}

void TDBAbstractCDS::LoadExistingFile(const std::string& fileName) {
  LoadPacket(ReadDataPacket(ReadFileBytes(fileName), fileName));
}

std::vector<TFieldValue> TDBAbstractCDS::ReadRowValues(const TPacketRow& row,
                                                       const std::vector<TCDSField>& fields,
                                                       const std::vector<std::string>& fileNames,
                                                       size_t rowNumber) const {
  std::vector<TFieldValue> values;
  for (const TCDSField& f : fields) {
    if (f.Kind == cfNested) continue;
    // fileNames holds one name per non-nested field in layout order, so values.size() is the
    // current field's index. An empty name finds nothing and gives null.
    const std::string* text = row.Find(fileNames[values.size()]);
    try {
      // A required field may be neither absent nor empty. Any error is raised again with the file,
      // the 1-based row number and the field name.
      if (f.Required && (!text || text->empty())) throw EDataPacketError("Pflichtfeld ohne Wert");
      values.push_back(text ? ParsePacketValue(*text, f.Kind) : TFieldValue{});
    } catch (const EDataPacketError& e) {
      throw EDataPacketError(fileName_ + ", Datensatz " + std::to_string(rowNumber) + ", Feld \"" +
                             f.FieldName + "\": " + e.what());
    }
  }
  return values;
}

void TDBAbstractCDS::CheckFieldsPresent(const std::vector<TCDSField>& fields,
                                        const std::vector<TPacketField>& fileFields) const {
  // Every layout field, and every field of its nested tables, must exist in the file by name
  // ignoring case. File fields the layout lacks are ignored.
  for (const TCDSField& f : fields) {
    const TPacketField* fileField = FindFileField(fileFields, f.FieldName);
    if (!fileField)
      throw EDataPacketError(fileName_ + ": Feld \"" + f.FieldName + "\" nicht gefunden");
    if (f.Kind == cfNested) CheckFieldsPresent(f.Nested, fileField->Nested);
  }
}

void TDBAbstractCDS::LoadPacket(const TDataPacket& packet) {
  // Checked before the rows, so a file without rows is refused as well.
  CheckFieldsPresent(layout_, packet.Fields);
  const std::vector<std::string> fileNames = FileNamesOf(layout_, packet.Fields);
  // All rows are converted before the record set is created, so a bad value throws before anything
  // is loaded.
  std::vector<std::vector<TFieldValue>> rows;
  for (size_t r = 0; r < packet.Rows.size(); ++r)
    rows.push_back(ReadRowValues(packet.Rows[r], layout_, fileNames, r + 1));
  struct TNestedField {
    size_t index;
    const TPacketField* fileField;
    std::vector<std::string> fileNames;
  };
  std::vector<TNestedField> nestedFields;
  for (size_t i = 0; i < layout_.size(); ++i)
    if (layout_[i].Kind == cfNested) {
      // CheckFieldsPresent has already found this field by the same case-blind match, so fileField
      // is not null.
      const TPacketField* fileField = packet.FindField(layout_[i].FieldName);
      nestedFields.push_back({i, fileField, FileNamesOf(layout_[i].Nested, fileField->Nested)});
    }
  TRecordSet& set = RecordSet();
  set.CreateDataSet();
  set.LoadRows(std::move(rows));
  if (nestedFields.empty()) return;
  size_t r = 0;
  // Records are walked in load order with r as the packet row. Row r's nested tables are read from
  // packet row r and stored under that record's bookmark. perField is indexed by layout position,
  // and a row without a table leaves that slot empty.
  for (set.First(); !set.Eof(); set.Next(), ++r) {
    std::vector<TNestedRows> perField(layout_.size());
    for (const TNestedField& nested : nestedFields) {
      const TPacketRows* nestedRows = packet.Rows[r].FindNested(nested.fileField->Name);
      if (!nestedRows) continue;
      for (size_t n = 0; n < nestedRows->size(); ++n)
        perField[nested.index].push_back(
            ReadRowValues((*nestedRows)[n], layout_[nested.index].Nested, nested.fileNames, n + 1));
    }
    nested_.emplace(set.GetBookmark(), std::move(perField));
  }
  set.First();
}

// Every top-level row is converted only for its errors and the results are discarded; nested rows
// and field presence are not checked.
void TDBAbstractCDS::CheckValuesFit(const TDataPacket& packet) const {
  const std::vector<std::string> fileNames = FileNamesOf(layout_, packet.Fields);
  for (size_t r = 0; r < packet.Rows.size(); ++r)
    ReadRowValues(packet.Rows[r], layout_, fileNames, r + 1);
}

// Record-set columns pair with the non-nested layout fields by position. Each record's nested
// tables come from NestedRows for the current record. The packet has no change log, and the file
// is replaced atomically.
void TDBAbstractCDS::SaveToXmlFile(const std::string& fileName) {
  TDataPacket packet;
  for (const TCDSField& f : layout_) packet.Fields.push_back(PacketFieldOf(f));
  const std::vector<const TCDSField*> fields = ValueFields(layout_);
  TRecordSet& set = RecordSet();
  ForEachRecord([&](TDBAbstract&) {
    std::vector<TFieldValue> values;
    for (int i = 0; i < set.FieldCount(); ++i) values.push_back(set.Field(i).Value());
    TPacketRow row = PacketRowOf(fields, values);
    for (size_t i = 0; i < layout_.size(); ++i) {
      if (layout_[i].Kind != cfNested) continue;
      const std::vector<const TCDSField*> nestedFields = ValueFields(layout_[i].Nested);
      TPacketRows nestedRows;
      for (const auto& nestedValues : NestedRows(i))
        nestedRows.push_back(PacketRowOf(nestedFields, nestedValues));
      row.Nested.emplace_back(layout_[i].FieldName, std::move(nestedRows));
    }
    packet.Rows.push_back(std::move(row));
  });
  WriteFileAtomic(fileName, WriteDataPacket(packet));
}

// The reference points into nested_ or at one shared empty list, so it is valid only while nested_
// is unchanged. An empty record set, a record without stored tables, or an index past the layout
// gives the empty list.
const TNestedRows& TDBAbstractCDS::NestedRows(size_t fieldIndex) const {
  static const TNestedRows kNone;
  if (RecordSet().IsEmpty()) return kNone;
  const auto it = nested_.find(RecordSet().GetBookmark());
  if (it == nested_.end() || fieldIndex >= it->second.size()) return kNone;
  return it->second[fieldIndex];
}

void TDBAbstractCDS::LoadNestedRows(const TNestedRows& rows) {
  // nested_ is cleared, so NestedRows gives empty lists for these rows of one nested table.
  nested_.clear();
  TRecordSet& set = RecordSet();
  set.CreateDataSet();
  set.LoadRows(rows);
  set.First();
}

// For a table machines with fields Name and Speed, this builds "insert into
// machines(MainID,Name,Speed) Values (?,?,?);". A nested table adds RefID after MainID, always
// bound to -1 here.
void TDBAbstractCDS::InsertAll(const std::string& table, int64_t* nextId) {
  insertStatements_.clear();
  insertTable_ = table;
  const std::vector<const TCDSField*> fields = ValueFields(layout_);
  std::string columns = "MainID";
  if (nestedTable_) columns += ", RefID";
  std::string placeholders = nestedTable_ ? "?, ?" : "?";
  for (const TCDSField* f : fields) {
    columns += "," + ColumnNameOf(*f);
    placeholders += ",?";
  }
  const std::string head = "insert into " + table + "(" + columns + ") Values (";
  const std::string sql = head + placeholders + ");";

  TRecordSet& set = RecordSet();
  int64_t ownNext = 0;
  // Without nextId, the first ID for RecordCount rows comes from the connection and counts on: 10
  // gives 10, 11, 12 for three rows. Only such a call is top level and saves the script. With
  // nextId, the caller's counter advances instead.
  if (!nextId) {
    if (!set.IsEmpty()) ownNext = Connection().GetNextID(table, set.RecordCount(), false);
    nextId = &ownNext;
  }
  const bool topLevel = nextId == &ownNext;
  BeforeRowsInserted();
  ForEachRecord([&](TDBAbstract&) {
    insertID_ = (*nextId)++;
    std::vector<TFieldValue> params{insertID_};
    if (nestedTable_) params.emplace_back(int64_t{-1});
    for (int i = 0; i < set.FieldCount(); ++i) {
      TFieldValue value = set.Field(i).Value();
      // fields is indexed by record-set column, which lines up because both come from the
      // non-nested layout fields. llround rounds half away from zero, so 2.5 gives 3 and -2.5
      // gives -3; a warning is logged when a fraction is lost.
      if (fields[static_cast<size_t>(i)]->Kind == cfCurrency) {
        if (const auto* d = std::get_if<double>(&value)) {
          // The column is an integer; a fraction cannot be kept.
          if (*d != std::floor(*d))
            LogWarnObj(this, table + "." + ColumnNameOf(*fields[static_cast<size_t>(i)]) +
                                 ": Wert " + ShortestText(*d) + " wird gerundet");
          value = static_cast<int64_t>(std::llround(*d));
        }
      }
      params.push_back(std::move(value));
    }
    // The row runs with bound parameters. The same values are rendered as literals into a
    // statement for the script, and then AfterRowInserted gets the row's ID.
    Connection().ExecParams(sql, params);
    std::string literal;
    for (size_t p = 0; p < params.size(); ++p) literal += (p ? "," : "") + SqlLiteral(params[p]);
    AddInsertStatement(head + literal + ");");
    AfterRowInserted(insertID_);
  });
  // Only the top-level call writes insertStatements_, cleared at the start of this call, one
  // statement per CRLF-ended line.
  if (topLevel) {
    std::string text;
    for (const std::string& line : insertStatements_) text += line + "\r\n";
    SaveScriptFile(ScriptDirectory, table + "_insert.sql", text);
  }
}

}  // namespace hnx::migration
