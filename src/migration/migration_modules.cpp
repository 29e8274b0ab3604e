/*
 * Defines the old-file layouts of the migration's dataset modules and the extra steps some of them
 * need. Small builders turn a field name into a TCDSField whose component name is a prefix plus
 * that name. The machines module rewrites a file that lacks any of the newer flags into the
 * current layout, keeps a numbered backup and gives an empty set a default row. The
 * convert-schemes module holds one child module per nested-rows field. It reserves IDs for all
 * nested rows before the parent rows go in, then inserts each parent's nested rows and rewrites
 * their RefID -1 to the parent's ID, collecting a script per child table.
 */
#include "migration/migration_modules.h"

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/syslog.h"
#include "settings/db_sqliteconnection.h"

namespace hnx::migration {

namespace {

// The component name is prefix + name and the file's field name is name. So, after ColumnNameOf
// strips "dst" or "contacttable", the column name equals the file's name unless FieldName is
// overwritten afterwards.
TCDSField F(const std::string& name, TCDSFieldKind kind, int size = 0,
            const std::string& defaultExpression = "", const std::string& prefix = "dst") {
  TCDSField f;
  f.ComponentName = prefix + name;
  f.FieldName = name;
  f.Kind = kind;
  f.Size = size;
  f.DefaultExpression = defaultExpression;
  return f;
}

TCDSField S(const std::string& name, int size) {
  return F(name, cfString, size);
}
TCDSField I(const std::string& name) {
  return F(name, cfInteger);
}
TCDSField B(const std::string& name) {
  return F(name, cfBoolean);
}

// A nested field has no size or default of its own; its columns come from the child layout.
TCDSField NestedField(const std::string& name, std::vector<TCDSField> fields) {
  TCDSField f = F(name, cfNested);
  f.Nested = std::move(fields);
  return f;
}

// A copy of the original beside it that no earlier run left: name.bak, name.bak2, ...
std::string BackupOriginal(const std::string& fileName) {
  // Up to 999 names are tried: n=1 gives name.bak, n=2 gives name.bak2. An existing name is
  // skipped, so no earlier backup is overwritten.
  for (int n = 1; n < 1000; ++n) {
    const std::string backup = fileName + ".bak" + (n > 1 ? std::to_string(n) : std::string());
    if (FileIsPresent(backup)) continue;
    // A failed copy stops the conversion before the original is rewritten.
    if (!CopyFileTo(fileName, backup, true))
      throw EDataPacketError(fileName + ": Sicherungskopie " + backup +
                             " kann nicht angelegt werden");
    return backup;
  }
  // When all 999 names are taken, the conversion is refused rather than overwriting a backup.
  throw EDataPacketError(fileName + ": kein freier Name f\xFCr die Sicherungskopie");
}

}  // namespace

// ------------------------------------------------------------------ machines

const char* const TDBMachines::kNewerFlags[5] = {"WpcsUtf8", "ArtNoIsPos", "NoJobFile",
                                                 "JobkeyDeleteStart", "DirectFontAssign"};

std::vector<TCDSField> TDBMachines::FileLayout() {
  // The column is DefaultFilemask, but the old file stores the value as DefaultExtension, so
  // FieldName is set apart from the component name.
  TCDSField filemask = F("DefaultFilemask", cfString, 50, "'*.xls'");
  filemask.FieldName = "DefaultExtension";
  return {
      I("MachineID"),
      S("MachineName", 50),
      S("BaseDir", 512),
      S("DefaultArticle", 50),
      S("ExportClass", 100),
      S("ImportDir", 512),
      filemask,
      B("AutoOverwriteList"),
      B("AutoOverwriteWire"),
      B("AutoDelWirelen0"),
      B("AcceptEmptyStrip"),
      I("MachineType"),
      B("AllowSubdirs"),
      B("AllowMachineSpecificFields"),
      B("AllowSlit"),
      F("EncoderCircum", cfCurrency, 0, "125"),
      I("EncoderPulses"),
      F("EncoderPhasen", cfInteger, 0, "2"),
      I("PartialStrip"),
      I("PartialGap"),
      I("HalfStrip"),
      I("MinUsageLimit"),
      S("PreDevName", 20),
      I("PreDevType"),
      B("PreNeedStop"),
      I("PreDevDist"),
      I("PreWaitTime"),
      I("PreRestTime"),
      I("PreDelay"),
      I("PrePulseLen"),
      I("PreSignalPulse"),
      I("PreAnswerPulse"),
      S("FontSetting", 20),
      B("NoJobFile"),
      B("JobkeyDeleteStart"),
      B("ArtNoIsPos"),
      B("WpcsUtf8"),
      B("DirectFontAssign"),
  };
}

TDBMachines::TDBMachines(TDBSQLiteConnection& connection)
    : TDBAbstractCDS(connection, FileLayout()) {
  Name = "DBMachines";
}

void TDBMachines::LoadFromXmlFile(const std::string& fileName) {
  // Cleared first, so a current or missing file reports no backup left over from an earlier load.
  backupFileName_.clear();
  TDBAbstractCDS::LoadFromXmlFile(fileName);
}

void TDBMachines::LoadExistingFile(const std::string& fileName) {
  const TDataPacket packet = ReadDataPacket(ReadFileBytes(fileName), fileName);
  bool current = true;
  // A file counts as current only if all five newer flags are present; any one missing sends it
  // through the conversion.
  for (const char* flag : kNewerFlags) current = current && packet.FindField(flag) != nullptr;
  if (current) {
    LoadPacket(packet);
    return;
  }
  // The copy by field name below only logs a value its new field can not
  // take; such a file is refused before it is rewritten.
  CheckValuesFit(packet);
  LogWarnObj(this, "Maschinendatei im alten Format wird umgestellt: " + fileName);
  // The old rows, read in the file's own layout, are copied field by field;
  // fields the file lacks keep the values of a new row.
  TDBAbstractCDS old(Connection(), LayoutOfPacket(packet.Fields));
  // The temporary module's layout is the file's own, so no field can be missing when it loads.
  old.LoadFromXmlFile(fileName);
  TRecordSet& set = RecordSet();
  set.CreateDataSet();
  old.ForEachRecord([&](TDBAbstract&) {
    std::vector<std::string> lines;
    // Each old row goes through a text form: RecordToStrings writes it and CopyFromStringlist
    // fills the new row by field name.
    RecordToStrings(old.RecordSet(), lines);
    set.Append();
    CopyFromStringlist(set, lines, false);
    // Newer flags the old file lacked are still null after the copy and get their defaults here.
    SetNewerFlagDefaults(set);
    set.Post();
  });
  // The backup is made after every row was converted and before the original is overwritten, so a
  // failed save still leaves the copy.
  backupFileName_ = BackupOriginal(fileName);
  SaveToXmlFile(fileName);
  LogWarnObj(this, "Maschinendatei umgestellt, das Original liegt in " + backupFileName_);
}

void TDBMachines::SetNewerFlagDefaults(TRecordSet& set) {
  // NoJobFile, ArtNoIsPos, WpcsUtf8 and DirectFontAssign default to false and JobkeyDeleteStart to
  // true; values already set are kept.
  for (const char* flag : {"NoJobFile", "ArtNoIsPos", "WpcsUtf8", "DirectFontAssign"})
    if (set.FieldByName(flag).IsNull()) set.FieldByName(flag).SetAsBoolean(false);
  if (set.FieldByName("JobkeyDeleteStart").IsNull())
    set.FieldByName("JobkeyDeleteStart").SetAsBoolean(true);
}

void TDBMachines::AfterXmlLoad() {
  TRecordSet& set = RecordSet();
  // Only an empty set, including the one a missing file gives, gets the single row named with the
  // translated "Standard".
  if (!set.IsEmpty()) return;
  set.Append();
  set.FieldByName("MachineName").SetAsString(Translate("Standard"));
  SetNewerFlagDefaults(set);
  set.Post();
}

// ------------------------------------------------------------------ schemes

std::vector<TCDSField> TDBColumnmapping::FileLayout() {
  return {S("SRCFIELD", 100), S("DESTFIELD", 100), S("DESTFIELDDISPLAYNAME", 100),
          F("SRCFIELDNO", cfSmallint)};
}

std::vector<TCDSField> TDBPrintOptions::FileLayout() {
  // OptionId, thirteen integer options, two separators, then checkPos and useStdLayout: 18 fields
  // in all.
  std::vector<TCDSField> layout{S("OptionId", 20)};
  for (const char* name : {"posA1", "posA2", "posA3", "posB1", "posB2", "posB3", "distM", "mulAE",
                           "T2asT1", "AEasT1T2", "MasT1T2", "TCOMPasT2T1", "invTxt"})
    layout.push_back(I(name));
  layout.push_back(S("sepAE", 20));
  layout.push_back(S("sepM", 20));
  layout.push_back(I("checkPos"));
  layout.push_back(I("useStdLayout"));
  return layout;
}

std::vector<TCDSField> TDBConvertSchemes::FileLayout() {
  TCDSField tableName = S("TABLENAME", 50);
  // TABLENAME is the only required field of this layout.
  tableName.Required = true;
  return {
      I("REFID"),
      S("EXPORTTYPE", 50),
      S("TABLETYPE", 50),
      I("TABLEINDEX"),
      I("HEADERROW"),
      I("COLUMNCOUNT"),
      S("DEFAULTKABEL", 255),
      tableName,
      S("LFREADNAME", 50),
      S("LFREADPARAMS", 255),
      S("LFPROCESSNAME", 50),
      S("LFPROCESSPARAMS", 255),
      S("LFWRITENAME", 50),
      S("LFWRITEPARAMS", 255),
      S("SPLITFILTERNAME", 50),
      S("SPLITFILTERPARAMS", 255),
      S("WFREADNAME", 50),
      S("WFREADPARAMS", 255),
      S("WFPROCESSNAME", 50),
      S("WFPROCESSPARAMS", 255),
      S("WFWRITENAME", 50),
      S("WFWRITEPARAMS", 255),
      B("TreeMode"),
      B("SeqStop"),
      I("Multiplier"),
      F("MaxSequence", cfInteger, 0, "50"),
      F("MaterialnameGeneration", cfSmallint),
      NestedField("ColumnMappings", TDBColumnmapping::FileLayout()),
      NestedField("PrtOptions", TDBPrintOptions::FileLayout()),
  };
}

TDBConvertSchemes::TDBConvertSchemes(TDBSQLiteConnection& connection)
    : TDBAbstractCDS(connection, FileLayout()) {
  const std::vector<TCDSField>& layout = Layout();
  // One child per nested-rows field, in layout order. Its table name picks the module:
  // "columnmappings" gets TDBColumnmapping, and the other nested field, "prtoptions", gets
  // TDBPrintOptions.
  for (size_t i = 0; i < layout.size(); ++i) {
    if (layout[i].Kind != cfNested) continue;
    TChild child;
    child.fieldIndex = i;
    child.table = TableNameOf(layout[i]);
    if (child.table == "columnmappings")
      child.module = std::make_unique<TDBColumnmapping>(connection);
    else
      child.module = std::make_unique<TDBPrintOptions>(connection);
    children_.push_back(std::move(child));
  }
}

TDBConvertSchemes::~TDBConvertSchemes() = default;

void TDBConvertSchemes::InsertAll(const std::string& table, int64_t* nextId) {
  // Counts and scripts are reset so each call reports only its own children's rows.
  for (TChild& child : children_) {
    child.inserted = 0;
    child.script.clear();
  }
  TDBAbstractCDS::InsertAll(table, nextId);
  // Every child table's script is saved, even an empty one; nothing is written when
  // ScriptDirectory is empty.
  for (const TChild& child : children_)
    SaveScriptFile(ScriptDirectory, child.table + "_insert.sql", child.script);
}

void TDBConvertSchemes::BeforeRowsInserted() {
  for (TChild& child : children_) {
    size_t total = 0;
    // The nested rows of all parent rows are summed, so one GetNextID call reserves a block for
    // the whole child table. For example, schemes with 2, 0 and 4 column mappings reserve 6 IDs.
    ForEachRecord([&](TDBAbstract&) { total += NestedRows(child.fieldIndex).size(); });
    child.nextId =
        total > 0 ? Connection().GetNextID(child.table, static_cast<int>(total), false) : 0;
  }
}

void TDBConvertSchemes::AfterRowInserted(int64_t id) {
  for (TChild& child : children_) {
    const TNestedRows& rows = NestedRows(child.fieldIndex);
    // A parent row with no nested rows for this field inserts and updates nothing.
    if (rows.empty()) continue;
    child.module->LoadNestedRows(rows);
    // Passing &child.nextId makes the child take IDs from the reserved block and advance it,
    // instead of reserving its own.
    child.module->InsertAll(child.table, &child.nextId);
    const std::string update = "update " + child.table + " set RefID = ";
    // The child rows were inserted with RefID -1; this ties them to the parent. It must run before
    // the next parent's children go in, or their -1 rows would be claimed by this parent too.
    Connection().ExecParams(update + "? where RefID = -1", {id});
    for (const std::string& line : child.module->InsertStatements()) child.script += line + "\r\n";
    // The script repeats the update with the id as a literal, since a script has no bound values.
    child.script += update + std::to_string(id) + " where RefID = -1;\r\n";
    child.inserted += static_cast<int>(rows.size());
  }
}

// ------------------------------------------------------------------ fonts, contacts

std::vector<TCDSField> TDBFontSettings::FileLayout() {
  return {S("FontId", 20), I("Font"), B("Bold"), I("Width"), I("Color"), S("KeyValue", 20)};
}

std::vector<TCDSField> Tcontactsmodule::FileLayout() {
  const std::string prefix = "contacttable";
  // ColumnNameOf strips the contacttable prefix, so the columns are named ContactName, StripLength
  // and so on.
  return {
      F("ContactName", cfString, 255, "", prefix),  F("StripLength", cfFloat, 0, "", prefix),
      F("TearLength", cfFloat, 0, "", prefix),      F("TextDistance", cfFloat, 0, "", prefix),
      F("MachineTypeID", cfInteger, 0, "", prefix), F("MachineAllowed", cfBoolean, 0, "", prefix),
      F("MachineCrimp", cfBoolean, 0, "", prefix),  F("MaterialID", cfInteger, 0, "", prefix)};
}

}  // namespace hnx::migration
