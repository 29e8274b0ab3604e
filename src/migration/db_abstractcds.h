// The migration's dataset modules: each reads one settings table of an older
// version from its XML data packet and copies the rows into the table of the
// settings database. The layout of a module is the old file's: the field
// names of the file, their types, and the component names from which the
// column names are derived.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "migration/datapacket.h"
#include "settings/db_abstract.h"

namespace hnx {
struct TTableDef;
}

namespace hnx::migration {

enum TCDSFieldKind { cfString, cfSmallint, cfInteger, cfBoolean, cfCurrency, cfFloat, cfNested };

struct TCDSField {
  std::string ComponentName;  // "dstMachineName"; gives the column name
  std::string FieldName;      // attribute name in the old file
  TCDSFieldKind Kind = cfString;
  int Size = 0;                   // strings
  std::string DefaultExpression;  // "'*.xls'", "125"; given to new rows and to CREATE TABLE
  bool Required = false;
  std::vector<TCDSField> Nested;  // the columns of a nested-rows field
};

// Rows of a nested table, values in the order of its non-nested fields.
using TNestedRows = std::vector<std::vector<TFieldValue>>;

class TDBAbstractCDS;

// "machines" for TDBMachines: the class name in lower case without a leading
// "tdb"; Tcontactsmodule gives "crimpcontacts". For a nested-rows field: its
// column name in lower case ("columnmappings").
std::string TableNameOf(const TDBAbstractCDS& module);
std::string TableNameOf(const TCDSField& nestedField);
// The component name without a leading "dst" or "contacttable" (ignoring case).
std::string ColumnNameOf(const TCDSField& field);
// "varchar (50) default '*.xls'", "int", "float"; a nested-rows field raises
// "Data-Type not supported in CreateSQLTable".
std::string SQLTypeOf(const TCDSField& field);
// Raises std::logic_error when the fields do not give the columns of the
// table definition (after MainID, and RefID for a nested table), name by name
// and type by type, or the nested-rows fields not its child tables.
void CheckLayout(const std::vector<TCDSField>& layout, const TTableDef& def);

class TDBAbstractCDS : public TDBAbstract {
 public:
  // nestedTable: the rows belong to a parent row; their table has a RefID.
  TDBAbstractCDS(TDBSQLiteConnection& connection, std::vector<TCDSField> layout,
                 bool nestedTable = false);

  // Where InsertAll saves "<table>_insert.sql" (with a trailing "/"); empty: not saved.
  std::string ScriptDirectory;

  const std::vector<TCDSField>& Layout() const { return layout_; }
  bool IsNestedTable() const { return nestedTable_; }
  const std::string& FileName() const { return fileName_; }

  // Replaces the rows by those of the file; a missing file gives an empty
  // set. Raises EDataPacketError for a file that can not be read, lacks a
  // field of the layout or holds a value its field can not take.
  virtual void LoadFromXmlFile(const std::string& fileName);
  // Writes the rows (nested rows included) as a data packet in the layout,
  // replacing the file atomically.
  void SaveToXmlFile(const std::string& fileName);
  // The rows of a nested-rows field (index into Layout()) for the current row.
  const TNestedRows& NestedRows(size_t fieldIndex) const;
  // Replaces the rows by the given ones (the rows of a nested table).
  void LoadNestedRows(const TNestedRows& rows);

  // Inserts every row in record order into the table, inside the
  // transaction the caller holds open, with bound values. New IDs: one block
  // reserved for all rows, or, when nextId is given, taken from there
  // (advancing it). A nested table's rows get RefID -1 for the parent to fix.
  virtual void InsertAll(const std::string& table, int64_t* nextId = nullptr);
  // The statements of the last InsertAll as SQL text, for the script file.
  const std::vector<std::string>& InsertStatements() const { return insertStatements_; }
  const std::string& InsertTable() const { return insertTable_; }
  // ID of the row being (or last) inserted.
  int64_t InsertID() const { return insertID_; }

  // Never saved through the database: posts change nothing there.
  void dstAfterPost(TRecordSet& dataset) override;
  // New rows get the default expressions of the layout and the Defaults lines.
  void SetDefaults(TRecordSet& dataset) override;

 protected:
  // Fills the set from the file, which exists.
  virtual void LoadExistingFile(const std::string& fileName);
  // After the rows were loaded (also from a missing file).
  virtual void AfterXmlLoad() {}
  // Called by InsertAll after the IDs of the rows were reserved.
  virtual void BeforeRowsInserted() {}
  // Called after the current row was inserted under id.
  virtual void AfterRowInserted(int64_t id) {}
  // Fills the set from a packet read from FileName().
  void LoadPacket(const TDataPacket& packet);
  // Raises EDataPacketError for the first value of the packet's rows that
  // its field of the layout can not take; fields the file lacks are skipped.
  void CheckValuesFit(const TDataPacket& packet) const;
  void AddInsertStatement(const std::string& sql) { insertStatements_.push_back(sql); }

 private:
  // Raises EDataPacketError for the first field (nested ones included) the file lacks.
  void CheckFieldsPresent(const std::vector<TCDSField>& fields,
                          const std::vector<TPacketField>& fileFields) const;
  // The values of the non-nested fields of one row of the file; fileNames
  // holds the file's name of each of them.
  std::vector<TFieldValue> ReadRowValues(const TPacketRow& row,
                                         const std::vector<TCDSField>& fields,
                                         const std::vector<std::string>& fileNames,
                                         size_t rowNumber) const;

  std::vector<TCDSField> layout_;
  bool nestedTable_;
  std::string fileName_;
  std::vector<std::string> insertStatements_;
  std::string insertTable_;
  int64_t insertID_ = -1;
  // Per row (bookmark) the rows of each nested-rows field, by layout index.
  std::unordered_map<TBookmark, std::vector<TNestedRows>> nested_;
};

// SQL text of a value for a script: NULL, a number, or a quoted text.
std::string SqlLiteral(const TFieldValue& value);
// A value of a field from its text in a data packet; EDataPacketError when it does not fit.
TFieldValue ParsePacketValue(const std::string& text, TCDSFieldKind kind);
// The kind of field a data packet declares ("i4" integer, "r8" with SUBTYPE
// "Money" currency, ...); types without a kind of their own are texts.
TCDSFieldKind KindOfPacketField(const TPacketField& field);
// The layout a data packet declares for itself.
std::vector<TCDSField> LayoutOfPacket(const std::vector<TPacketField>& fields);
// The text a value is stored as in a data packet.
std::string PacketText(const TFieldValue& value, TCDSFieldKind kind);
// Saves a script as UTF-8 into the folder (with trailing "/"); nothing for an
// empty folder. A failure is logged, never raised: the scripts are a record only.
void SaveScriptFile(const std::string& folder, const std::string& fileName,
                    const std::string& text);

}  // namespace hnx::migration
