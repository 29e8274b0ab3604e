/*
 * Holds the definitions of the settings tables and turns them into SQL: creation scripts for a
 * fresh file, version checks at start-up, and the structure steps that upgrade an older file.
 * BuildDefs fills the list once, and every public function looks a table up in it by name, then
 * recurses from a parent such as convertschemes into its children. PrepareTables creates the
 * migration's tables at structure 1000. IsTableCurrent and DatabaseStructureIsCurrent compare the
 * recorded structure version with each definition, and CreateSQLTable applies the missing steps,
 * recording each step's number. Both writing entry points run in one transaction that is rolled
 * back on any exception.
 */
#include "settings/db_tabledefs.h"

#include <stdexcept>

#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "settings/db_sqliteconnection.h"

namespace hnx {

namespace {

const char* const kInt = "int";
const char* const kFloat = "float";

// VarChar(50) gives "varchar (50)", space included, and that text goes into CREATE TABLE as
// written.
std::string VarChar(int size) {
  return "varchar (" + std::to_string(size) + ")";
}

// Order matters, because PrepareTables walks this list as it stands and each parent precedes the
// children named in its Children. Tables the migration creates start at version 1000, so their
// Steps begin at 2000. keyvaluelist and keyvaluelistinventory instead have a column-less step 1000
// that creates the whole table.
std::vector<TTableDef> BuildDefs() {
  std::vector<TTableDef> defs;

  TTableDef machines;
  machines.Name = "machines";
  machines.MigrationName = "machines";
  machines.IdField = "MainID";
  machines.MigrationCreates = true;
  machines.Columns = {
      {"MainID", kInt},
      {"MachineID", kInt},
      {"MachineName", VarChar(50)},
      {"BaseDir", VarChar(512)},
      {"DefaultArticle", VarChar(50)},
      {"ExportClass", VarChar(100)},
      {"ImportDir", VarChar(512)},
      {"DefaultFilemask", VarChar(50) + " default '*.xls'"},
      {"AutoOverwriteList", kInt},
      {"AutoOverwriteWire", kInt},
      {"AutoDelWirelen0", kInt},
      {"AcceptEmptyStrip", kInt},
      {"MachineType", kInt},
      {"AllowSubdirs", kInt},
      {"AllowMachineSpecificFields", kInt},
      {"AllowSlit", kInt},
      {"EncoderCircum", std::string(kInt) + " default 125"},
      {"EncoderPulses", kInt},
      {"EncoderPhasen", std::string(kInt) + " default 2"},
      {"PartialStrip", kInt},
      {"PartialGap", kInt},
      {"HalfStrip", kInt},
      {"MinUsageLimit", kInt},
      {"PreDevName", VarChar(20)},
      {"PreDevType", kInt},
      {"PreNeedStop", kInt},
      {"PreDevDist", kInt},
      {"PreWaitTime", kInt},
      {"PreRestTime", kInt},
      {"PreDelay", kInt},
      {"PrePulseLen", kInt},
      {"PreSignalPulse", kInt},
      {"PreAnswerPulse", kInt},
      {"FontSetting", VarChar(20)},
      {"NoJobFile", kInt},
      {"JobkeyDeleteStart", kInt},
      {"ArtNoIsPos", kInt},
      {"WpcsUtf8", kInt},
      {"DirectFontAssign", kInt},
  };
  // Each step adds its column only while that column is missing. After step 3000 the recorded
  // version equals CurrentVersion, so IsTableCurrent reports machines as current.
  machines.Steps = {
      {2000, "AllowCommaFNames", {{"AllowCommaFNames", kInt, "0"}}},
      {3000, "TopWinBeyond14x", {{"TopWinBeyond14x", kInt, "0"}}},
  };
  machines.Check = ccVersion;
  machines.CurrentVersion = 3000;
  defs.push_back(machines);

  TTableDef fonts;
  fonts.Name = "fontsettings";
  fonts.MigrationName = "fontsettings";
  fonts.IdField = "MainID";
  fonts.MigrationCreates = true;
  fonts.Columns = {{"MainID", kInt},         {"FontId", VarChar(20)}, {"Font", kInt},
                   {"Bold", kInt},           {"Width", kInt},         {"Color", kInt},
                   {"KeyValue", VarChar(20)}};
  fonts.Steps = {
      {2000, "PrintModeQuality", {{"PrintModeQuality", kInt, "0"}}},
      {3000, "PrintModeHeight", {{"PrintModeHeight", kInt, "0"}}},
      {4000, "Negative", {{"Negative", kInt, "0"}}},
  };
  fonts.Check = ccVersion;
  fonts.CurrentVersion = 4000;
  defs.push_back(fonts);

  TTableDef contacts;
  contacts.Name = "crimpcontacts";
  contacts.MigrationName = "crimpcontacts";
  contacts.IdField = "MainID";
  contacts.MigrationCreates = true;
  contacts.Columns = {
      {"MainID", kInt},         {"ContactName", VarChar(255)}, {"StripLength", kFloat},
      {"TearLength", kFloat},   {"TextDistance", kFloat},      {"MachineTypeID", kInt},
      {"MachineAllowed", kInt}, {"MachineCrimp", kInt},        {"MaterialID", kInt}};
  // With no steps and ccAlways, the start-up check always passes, and CreateSQLTable only demands
  // that the table exists.
  contacts.Check = ccAlways;
  defs.push_back(contacts);

  TTableDef schemes;
  schemes.Name = "convertschemes";
  schemes.MigrationName = "convertschemes";
  schemes.IdField = "MainID";
  schemes.MigrationCreates = true;
  schemes.Columns = {
      {"MainID", kInt},
      {"REFID", kInt},
      {"EXPORTTYPE", VarChar(50)},
      {"TABLETYPE", VarChar(50)},
      {"TABLEINDEX", kInt},
      {"HEADERROW", kInt},
      {"COLUMNCOUNT", kInt},
      {"DEFAULTKABEL", VarChar(255)},
      {"TABLENAME", VarChar(50)},
      {"LFREADNAME", VarChar(50)},
      {"LFREADPARAMS", VarChar(255)},
      {"LFPROCESSNAME", VarChar(50)},
      {"LFPROCESSPARAMS", VarChar(255)},
      {"LFWRITENAME", VarChar(50)},
      {"LFWRITEPARAMS", VarChar(255)},
      {"SPLITFILTERNAME", VarChar(50)},
      {"SPLITFILTERPARAMS", VarChar(255)},
      {"WFREADNAME", VarChar(50)},
      {"WFREADPARAMS", VarChar(255)},
      {"WFPROCESSNAME", VarChar(50)},
      {"WFPROCESSPARAMS", VarChar(255)},
      {"WFWRITENAME", VarChar(50)},
      {"WFWRITEPARAMS", VarChar(255)},
      {"TreeMode", kInt},
      {"SeqStop", kInt},
      {"Multiplier", kInt},
      {"MaxSequence", std::string(kInt) + " default 50"},
      {"MaterialnameGeneration", kInt},
  };
  // Step 2000 probes WFMaterialName and adds both columns with the text fill "". Step 3000 fills
  // "1" and "0", which FillAddedColumns binds as the integers 1 and 0.
  schemes.Steps = {
      {2000,
       "WFMaterialName",
       {{"WFMaterialNameParams", VarChar(255), ""}, {"WFMaterialName", VarChar(50), ""}}},
      {3000, "NumInsulations", {{"NumInsulations", kInt, "1"}, {"OuterStripAndSlit", kInt, "0"}}},
  };
  schemes.Check = ccVersion;
  schemes.CurrentVersion = 3000;
  // Checks, upgrades, fills and the migration script of convertschemes all continue into these two
  // tables.
  schemes.Children = {"columnmappings", "prtoptions"};
  defs.push_back(schemes);

  TTableDef mappings;
  mappings.Name = "columnmappings";
  mappings.MigrationName = "ColumnMappings";
  mappings.IdField = "MainID";
  // MigrationCreates stays false, so this table is created only by the convertschemes script,
  // under the MigrationName spelling.
  mappings.IsChild = true;
  mappings.Columns = {{"MainID", kInt},
                      {"RefID", kInt},
                      {"SRCFIELD", VarChar(100)},
                      {"DESTFIELD", VarChar(100)},
                      {"DESTFIELDDISPLAYNAME", VarChar(100)},
                      {"SRCFIELDNO", kInt}};
  mappings.Steps = {{2000, "columnfilter", {{"columnfilter", VarChar(50), ""}}}};
  mappings.Check = ccVersion;
  mappings.CurrentVersion = 2000;
  defs.push_back(mappings);

  TTableDef prt;
  prt.Name = "prtoptions";
  prt.MigrationName = "PrtOptions";
  prt.IdField = "MainID";
  prt.IsChild = true;
  prt.Columns = {{"MainID", kInt},   {"RefID", kInt},        {"OptionId", VarChar(20)},
                 {"posA1", kInt},    {"posA2", kInt},        {"posA3", kInt},
                 {"posB1", kInt},    {"posB2", kInt},        {"posB3", kInt},
                 {"distM", kInt},    {"mulAE", kInt},        {"T2asT1", kInt},
                 {"AEasT1T2", kInt}, {"MasT1T2", kInt},      {"TCOMPasT2T1", kInt},
                 {"invTxt", kInt},   {"sepAE", VarChar(20)}, {"sepM", VarChar(20)},
                 {"checkPos", kInt}, {"useStdLayout", kInt}};
  prt.Check = ccAlways;
  defs.push_back(prt);

  TTableDef values;
  values.Name = "keyvaluelist";
  values.MigrationName = "keyvaluelist";
  values.IdField = "mainid";
  values.Columns = {
      {"mainid", kInt}, {"ParentID", kInt}, {"aKey", VarChar(100)}, {"aValue", VarChar(100)}};
  // This step has no columns, so CreateSQLTable runs CreateTableStatement when the table is
  // missing and then records 1000.
  values.Steps = {{1000, "", {}}};
  values.Check = ccExists;
  values.CurrentVersion = 1000;
  defs.push_back(values);

  TTableDef inventory;
  inventory.Name = "keyvaluelistinventory";
  inventory.MigrationName = "keyvaluelistinventory";
  inventory.IdField = "mainid";
  inventory.Columns = {{"mainid", kInt},
                       {"ListKind", kInt},
                       {"ListName", VarChar(100)},
                       {"ListComment", VarChar(100)}};
  inventory.Steps = {{1000, "", {}}};
  inventory.Check = ccExists;
  inventory.CurrentVersion = 1000;
  defs.push_back(inventory);

  return defs;
}

// Undoes a failed transaction without hiding the failure that caused it.
void RollBackQuietly(TDBSQLiteConnection& connection) {
  try {
    connection.RollBack();
  } catch (const std::exception& e) {
    // A failed rollback is only logged, so the caller's throw; re-raises the original exception,
    // not this one.
    LogError("RollBack", e.what());
  }
}

// Here an unknown name is a programming error and throws logic_error, whereas FindTableDef returns
// nullptr for the same case.
const TTableDef& DefOrThrow(const std::string& table) {
  const TTableDef* def = FindTableDef(table);
  if (!def) throw std::logic_error("No table definition for " + table);
  return *def;
}

}  // namespace

const std::vector<TTableDef>& TableDefs() {
  // Built on first use. The function-local static is initialized once even with concurrent
  // callers, and the references and pointers handed out stay valid for the whole run.
  static const std::vector<TTableDef> defs = BuildDefs();
  return defs;
}

const TTableDef* FindTableDef(const std::string& name) {
  // Linear search that returns the first match.
  for (const TTableDef& def : TableDefs())
    if (SameText(def.Name, name)) return &def;
  return nullptr;
}

std::vector<TColumnDef> CurrentColumns(const TTableDef& def) {
  // Step columns follow the first columns in step order, and their fill values are dropped.
  std::vector<TColumnDef> columns = def.Columns;
  for (const TUpgradeStep& step : def.Steps)
    for (const TAddedColumn& added : step.Columns) columns.push_back({added.Name, added.SqlType});
  return columns;
}

// Only the first columns are written, and later steps add the rest. For keyvaluelist the result is
// "Create table keyvaluelist(mainid int,ParentID int,aKey varchar (100),aValue varchar (100))".
std::string CreateTableStatement(const TTableDef& def) {
  std::string text = "Create table " + def.Name + "(";
  for (size_t i = 0; i < def.Columns.size(); ++i) {
    if (i) text += ",";
    text += def.Columns[i].Name + " " + def.Columns[i].SqlType;
  }
  return text + ")";
}

std::string MigrationCreateScript(const TTableDef& def) {
  // Assumes Columns[0] is the ID and always writes it as "MainID int", so the loop starts at 1.
  // Children assume MainID and RefID as their first two columns and start at 2. Only first columns
  // are written, giving the structure-1000 layout. Children use MigrationName, e.g. "create table
  // ColumnMappings (".
  std::string text = "create table " + def.Name + "( \r\nMainID int";
  for (size_t i = 1; i < def.Columns.size(); ++i)
    text += ",\r\n" + def.Columns[i].Name + " " + def.Columns[i].SqlType;
  text += ");\r\n";
  for (const std::string& childName : def.Children) {
    // A child name without a definition throws logic_error here, before any SQL runs.
    const TTableDef& child = DefOrThrow(childName);
    text += "\r\n\r\ncreate table " + child.MigrationName + " (\r\nMainID int, RefID int";
    for (size_t i = 2; i < child.Columns.size(); ++i)
      text += ",\r\n" + child.Columns[i].Name + " " + child.Columns[i].SqlType;
    text += ");";
  }
  return text;
}

void PrepareTables(TDBSQLiteConnection& connection,
                   const std::function<void(const std::string&, const std::string&)>& onScript) {
  // The literal is split so that the hex escape ends before the next letter, which is itself a hex
  // digit.
  LogDetail("PrepareTables",
            "Datenbankstruktur wird gepr\xFC"
            "ft");
  // Called once before the transaction and again inside it, and both calls come before any
  // SetTableStructureVersion.
  connection.EnsureSequenceTable();
  connection.StartTransaction();
  try {
    connection.EnsureSequenceTable();
    for (const TTableDef& def : TableDefs()) {
      // Skips tables the migration does not create and tables that exist already. An existing
      // parent also skips its children, whose own existence is not checked.
      if (!def.MigrationCreates || connection.CheckTableExists(def.Name)) continue;
      const std::string script = MigrationCreateScript(def);
      // The version is recorded before the script runs. Both happen inside the transaction, so a
      // failing script rolls the version back too. Children get 1000 along with the parent because
      // the same script creates them.
      connection.SetTableStructureVersion(def.Name, 1000);
      for (const std::string& child : def.Children)
        connection.SetTableStructureVersion(child, 1000);
      // The callback receives the script before it runs, so it may see a script whose execution
      // then fails and is rolled back.
      if (onScript) onScript(def.Name, script);
      connection.ExecSQL(script);
    }
    connection.Commit();
  } catch (...) {
    RollBackQuietly(connection);
    throw;
  }
}

void FillAddedColumns(TDBSQLiteConnection& connection, const std::string& table) {
  const TTableDef& def = DefOrThrow(table);
  for (const TUpgradeStep& step : def.Steps) {
    for (const TAddedColumn& column : step.Columns) {
      // Columns missing from the table are skipped, because their step adds them with the fill
      // when it runs.
      if (!connection.FieldExists(column.Name, def.Name)) continue;
      TFieldValue fill = column.Fill;
      // Any type without CHAR counts as numeric. "0" becomes the integer 0, and a non-numeric fill
      // also becomes 0 through StrToIntDef. Varchar columns keep the text, so WFMaterialName is
      // filled with "".
      if (UpperCase(column.SqlType).find("CHAR") == std::string::npos)
        fill = static_cast<int64_t>(StrToIntDef(column.Fill, 0));
      // Only NULL cells change, so a second run updates nothing.
      connection.ExecParams("update " + SqlIdentifier(def.Name) + " set " +
                                SqlIdentifier(column.Name) + " = ? where " +
                                SqlIdentifier(column.Name) + " is null",
                            {fill});
    }
  }
  for (const std::string& child : def.Children) FillAddedColumns(connection, child);
}

bool IsTableCurrent(TDBSQLiteConnection& connection, const std::string& table) {
  const TTableDef& def = DefOrThrow(table);
  bool current = true;
  // Example: fontsettings recorded at 3000 is outdated because its CurrentVersion is 4000.
  // ccAlways leaves current at true.
  switch (def.Check) {
    case ccAlways:
      break;
    case ccVersion:
      current = connection.GetTableStructureVersion(def.Name) == def.CurrentVersion;
      break;
    case ccExists:
      current = connection.CheckTableExists(def.Name);
      break;
  }
  for (const std::string& child : def.Children)
    current = current && IsTableCurrent(connection, child);
  return current;
}

void CreateSQLTable(TDBSQLiteConnection& connection, const std::string& table) {
  const TTableDef& def = DefOrThrow(table);
  // A table without steps cannot be created here, so it must exist. When it does, the loop below
  // does nothing and only the children are visited.
  if (def.Steps.empty()) {
    if (!connection.CheckTableExists(def.Name))
      throw std::runtime_error(
          "CreateSQLTable (aConnection, GetBaseTable4ID) - Nicht implementiert!!!!");
  }
  for (const TUpgradeStep& step : def.Steps) {
    if (step.Columns.empty()) {
      if (connection.CheckTableExists(def.Name)) continue;
      connection.ExecSQL(CreateTableStatement(def));
    } else {
      // A step whose probe column exists is skipped without recording its number. Otherwise every
      // column of the step is added, each with its fill for the rows already present.
      if (connection.FieldExists(step.ProbeColumn, def.Name)) continue;
      for (const TAddedColumn& column : step.Columns)
        connection.CreateNewField(column.Name, def.Name, column.Fill, column.SqlType);
    }
    // Steps run in list order, so machines at 1000 with neither probe column gets both columns and
    // ends at 3000.
    connection.SetTableStructureVersion(def.Name, step.Step);
  }
  for (const std::string& child : def.Children) CreateSQLTable(connection, child);
}

bool DatabaseStructureIsCurrent(TDBSQLiteConnection& connection) {
  // crimpcontacts and keyvaluelistinventory are not checked here. convertschemes brings its two
  // children along.
  for (const char* table : {"machines", "keyvaluelist", "convertschemes", "fontsettings"})
    if (!IsTableCurrent(connection, table)) return false;
  return true;
}

void UpgradeDatabaseStructure(TDBSQLiteConnection& connection) {
  // Unlike in PrepareTables, the sequence table is ensured only inside the transaction.
  connection.StartTransaction();
  try {
    connection.EnsureSequenceTable();
    // This is the order of TableDefs without the child tables, which CreateSQLTable reaches
    // through convertschemes.
    for (const char* table : {"machines", "fontsettings", "crimpcontacts", "convertschemes",
                              "keyvaluelist", "keyvaluelistinventory"})
      CreateSQLTable(connection, table);
    connection.Commit();
  } catch (...) {
    RollBackQuietly(connection);
    throw;
  }
}

}  // namespace hnx
