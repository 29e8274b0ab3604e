/*
 * Keeps the machine table: one row per machine with its directories, import options, encoder data,
 * preprocessing device and font setting. The constructor attaches the after-insert defaults and
 * the text handlers of the path and code fields. dstAfterOpen guarantees at least one machine.
 * dpBeforeUpdateRecord checks every saved row against the database for changes made by another
 * program and for duplicate names. CurrentMachine copies the current row into a TMachineSettings,
 * reading path columns through PathColumn, and EncoderStep derives the length of one encoder step
 * from three columns.
 */
#include "settings/db_machines.h"

#include <sqlite3.h>

#include <cfenv>
#include <cmath>
#include <stdexcept>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "settings/db_sqliteconnection.h"
#include "settings/db_tabledefs.h"

namespace hnx {

namespace {

// A local builder without label or width; FieldList then marks only MainID as key and where field.
TFieldDef Str(const char* name, int size) {
  TFieldDef def;
  def.Name = name;
  def.DataType = ftString;
  def.Size = size;
  return def;
}

TFieldDef Int(const char* name) {
  TFieldDef def;
  def.Name = name;
  def.DataType = ftInteger;
  return def;
}

// An empty text stays empty, so clearing a path does not store a lone delimiter. Any other text
// gets a trailing path delimiter.
void SetPath(TField& field, const std::string& text) {
  field.SetAsString(text.empty() ? text : IncludeTrailingPathDelimiter(text));
}

// A path column of the current machine as the file system's bytes. The record
// set holds texts (Windows-1252), which lack most characters of a path such as
// "中": the stored UTF-8 value is taken while the record set's text is that
// value unchanged; otherwise (edited in this program run, or stored in
// Windows-1252) the text's UTF-8 form.
std::string PathColumn(TDBSQLiteConnection& connection, const TRecordSet& set, const char* column) {
  // The database is asked only when the connection has a handle and the field holds text.
  // Otherwise the text is converted directly.
  const std::string text = set.FieldByName(column).AsString();
  sqlite3* db = connection.Handle();
  if (db && !text.empty()) {
    const std::string sql = std::string("select ") + column + " from machines where MainID = ?";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(stmt, 1, set.FieldByName("MainID").AsInteger());
      std::string raw;
      bool found = false;
      // Only a TEXT value counts. A NULL, a number, a blob or a missing row for this MainID leads
      // to the converted text.
      if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
        raw.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                   static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        found = true;
      }
      // The statement is finalized on the path that prepared it, before the stored bytes are
      // compared.
      sqlite3_finalize(stmt);
      // For example, a path containing "中" is stored in UTF-8, but the field holds only its
      // Windows-1252 form. Converting the stored bytes gives exactly that text, so the stored
      // bytes are returned.
      if (found && IsValidUtf8(raw) && Utf8ToCp1252(raw) == text) return raw;
    }
  }
  return TextToPath(text);
}

std::string CodeText(const std::vector<std::string>& texts, int64_t code) {
  if (code >= 0 && code < static_cast<int64_t>(texts.size()))
    return texts[static_cast<size_t>(code)];
  return std::to_string(code) + " - ???";
}

// A code field shows the text of its code; setting a text stores its index
// (compared case-sensitively) and refuses any other text.
void BindCodeField(TField& field, const std::vector<std::string>& texts, const char* refusal) {
  // The handlers capture the text list by reference, so the list must outlive the field. A null
  // field shows as an empty text.
  field.OnGetText = [&texts](const TField& f) {
    return f.IsNull() ? std::string() : CodeText(texts, f.AsInteger());
  };
  field.OnSetText = [&texts, refusal](TField& f, const std::string& text) {
    for (size_t i = 0; i < texts.size(); ++i) {
      // Matching is exact, so a text that differs only in case or blanks raises runtime_error with
      // the refusal message.
      if (texts[i] == text) {
        f.SetAsInteger(static_cast<int64_t>(i));
        return;
      }
    }
    throw std::runtime_error(refusal);
  };
}

// A database value as the record set holds it after loading: integers as
// integers, texts cut to the field's size.
TFieldValue AsLoaded(const TFieldDef& def, const TFieldValue& value) {
  // A null stays null, so a null on both sides compares equal.
  if (IsNullValue(value)) return value;
  if (def.DataType == ftString) {
    std::string text = ValueToText(value);
    // For example, a 60-character database text compared for a field of size 50 is cut to 50
    // characters, as the loaded field holds it.
    if (def.Size > 0 && text.size() > static_cast<size_t>(def.Size))
      text.resize(static_cast<size_t>(def.Size));
    return text;
  }
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  // A double is rounded with halves away from zero. For example, 2.5 becomes 3.
  if (const auto* d = std::get_if<double>(&value)) return static_cast<int64_t>(std::llround(*d));
  int number = 0;
  // A text that parses as an integer becomes that integer. Any other text is returned unchanged
  // and compares as text.
  if (TryStrToInt(std::get<std::string>(value), number)) return int64_t{number};
  return value;
}

}  // namespace

std::vector<TFieldDef> TDBMachines::FieldList() {
  std::vector<TFieldDef> defs = {
      Int("MainID"),
      Int("MachineID"),
      Str("MachineName", 50),
      Str("BaseDir", 512),
      Str("DefaultArticle", 50),
      Str("ExportClass", 100),
      Str("ImportDir", 512),
      // The program setup's default mask is longer than the column's declared
      // 50 characters; SQLite keeps any length, so the field does not cut it.
      Str("DefaultFilemask", 255),
      Int("AutoOverwriteList"),
      Int("AutoOverwriteWire"),
      Int("AutoDelWirelen0"),
      Int("AcceptEmptyStrip"),
      Int("MachineType"),
      Int("AllowSubdirs"),
      Int("AllowMachineSpecificFields"),
      Int("AllowSlit"),
      Int("EncoderCircum"),
      Int("EncoderPulses"),
      Int("EncoderPhasen"),
      Int("PartialStrip"),
      Int("PartialGap"),
      Int("HalfStrip"),
      Int("MinUsageLimit"),
      Str("PreDevName", 255),
      Int("PreDevType"),
      Int("PreNeedStop"),
      Int("PreDevDist"),
      Int("PreWaitTime"),
      Int("PreRestTime"),
      Int("PreDelay"),
      Int("PrePulseLen"),
      Int("PreSignalPulse"),
      Int("PreAnswerPulse"),
      Str("FontSetting", 255),
      Int("NoJobFile"),
      Int("JobkeyDeleteStart"),
      Int("ArtNoIsPos"),
      Int("WpcsUtf8"),
      Int("DirectFontAssign"),
      Int("AllowCommaFNames"),
      Int("TopWinBeyond14x"),
  };
  // Only MainID is key and in the where clause of the provider's statements.
  defs[0].InKey = defs[0].InWhere = true;
  return defs;
}

TDBMachines::TDBMachines(TDBSQLiteConnection& connection) : TDBAbstractSimple(connection) {
  Name = "DBMachines";
  RecordSet().Name = "dst";
  Provider().QueryText = "select * from machines;";
  SetFields(FieldList());
  RecordSet().SetKeyField("MainID");
  // The code fields store indexes into these lists, so the order of the lists fixes what a stored
  // code means. For example, a PreDevType of 2 shows as the translated "Inkjet".
  DeviceTypeTexts = {Translate("OFF"), Translate("Position processing"), Translate("Inkjet"),
                     Translate("Cut")};
  AnswerSignalTexts = {Translate("no signal"), Translate("Active Low"), Translate("Active High")};
  AutoApply = true;

  TRecordSet& set = RecordSet();
  // New machines get their defaults through this AfterInsert handler.
  set.AfterInsert = [this](TRecordSet& ds) { dstAfterInsert(ds); };
  set.FieldByName("BaseDir").OnSetText = SetPath;
  set.FieldByName("ImportDir").OnSetText = SetPath;
  BindCodeField(set.FieldByName("PreDevType"), DeviceTypeTexts, "Invalid Preprocess Devicetype");
  BindCodeField(set.FieldByName("PreAnswerPulse"), AnswerSignalTexts, "Invalid Answer Pulse");
}

bool TDBMachines::IsTableCurrent(TDBSQLiteConnection& connection) const {
  return hnx::IsTableCurrent(connection, GetBaseTable4ID());
}

void TDBMachines::CreateSQLTable(TDBSQLiteConnection& connection) {
  hnx::CreateSQLTable(connection, GetBaseTable4ID());
}

std::string TDBMachines::DeviceTypeText(int64_t code) const {
  return CodeText(DeviceTypeTexts, code);
}

std::string TDBMachines::AnswerSignalText(int64_t code) const {
  return CodeText(AnswerSignalTexts, code);
}

void TDBMachines::dstAfterInsert(TRecordSet& ds) {
  auto set = [&](const char* field, int64_t value) { ds.FieldByName(field).SetAsInteger(value); };
  set("MachineID", ds.RecordCount() + 1);
  set("MachineType", 0);
  ds.FieldByName("MachineName").SetAsString("???");
  // Paths enter the record set as texts.
  ds.FieldByName("BaseDir").SetAsString(
      NewMachineContext.DataDir.empty()
          ? std::string()
          : PathToText(IncludeTrailingPathDelimiter(NewMachineContext.DataDir) + "cabledata/"));
  ds.FieldByName("DefaultArticle").SetAsString("");
  if (NewMachineContext.FirstExportClass)
    ds.FieldByName("ExportClass").SetAsString(NewMachineContext.FirstExportClass());
  // ImportDir prefers the program directory's Examples folder when that folder exists and falls
  // back to the program directory itself. Without a program directory the field is not set.
  if (!NewMachineContext.ProgramDir.empty()) {
    const std::string programDir = IncludeTrailingPathDelimiter(NewMachineContext.ProgramDir);
    const std::string examples = programDir + "Examples/";
    ds.FieldByName("ImportDir")
        .SetAsString(PathToText(DirectoryExists(examples) ? examples : programDir));
  }
  if (!NewMachineContext.DefaultFileMask.empty())
    ds.FieldByName("DefaultFilemask").SetAsString(NewMachineContext.DefaultFileMask);
  for (const char* flag : {"AutoOverwriteList", "AutoOverwriteWire", "AutoDelWirelen0"})
    set(flag, 0);
  set("AcceptEmptyStrip", 1);
  for (const char* flag : {"AllowSubdirs", "AllowMachineSpecificFields", "AllowSlit"}) set(flag, 0);
  set("EncoderCircum", 125);
  set("EncoderPulses", 2000);
  set("EncoderPhasen", 2);
  for (const char* value : {"PartialStrip", "PartialGap", "HalfStrip", "MinUsageLimit"})
    set(value, 0);
  ds.FieldByName("PreDevName").SetAsString("");
  for (const char* value : {"PreDevType", "PreNeedStop", "PreDevDist", "PreWaitTime", "PreRestTime",
                            "PreDelay", "PrePulseLen", "PreSignalPulse", "PreAnswerPulse"})
    set(value, 0);
  set("NoJobFile", 0);
  set("ArtNoIsPos", 0);
  set("WpcsUtf8", 0);
  set("JobkeyDeleteStart", 1);
  set("DirectFontAssign", 0);
  set("TopWinBeyond14x", 0);
}

void TDBMachines::dstAfterOpen(TRecordSet& ds) {
  TDBAbstractSimple::dstAfterOpen(ds);
  // Only an empty table gets a machine. The new row gets its translated "Standard" name, all other
  // values come from the after-insert defaults, and the event is logged at every log level.
  if (ds.RecordCount() > 0) return;
  ds.Append();
  ds.FieldByName("MachineName").SetAsString(Translate("Standard"));
  ds.Post();
  LogLevelObj(llAlways, this,
              "Maschinentabelle war leer: Maschine \"" + ds.FieldByName("MachineName").AsString() +
                  "\" angelegt");
}

void TDBMachines::dpBeforeUpdateRecord(TRecordSetProvider::TDeltaRow& row, TUpdateKind kind) {
  TDBAbstractSimple::dpBeforeUpdateRecord(row, kind);
  const TRecordSet& set = RecordSet();
  // For a modify or delete, the stored row is read again by its old MainID and compared with the
  // values this program loaded.
  if (kind != ukInsert) {
    TDBQuery query(Connection(), "select * from machines where MainID = :id");
    query.SetParam("id", row.OldValue("MainID"));
    query.Open();
    // A change conflicts where this save writes a column that the other
    // program changed too; the update writes only changed columns, so changes
    // to other columns are kept on both sides. A delete needs the whole row.
    bool same = !query.Eof();
    for (int f = 0; same && f < set.FieldCount(); ++f) {
      const TFieldDef& def = set.Field(f).Def();
      const int column = query.FieldIndex(def.Name);
      // Fields that have no column in the table are skipped.
      if (column < 0) continue;
      // For a modify, fields this save leaves unchanged are not compared, so another program's
      // edits to them do not conflict. A delete compares every field.
      if (kind == ukModify && row.NewValue(def.Name) == row.OldValue(def.Name)) continue;
      // Both sides pass through AsLoaded, so a stored 3.0 or "3" equals a loaded 3, and long texts
      // are compared as cut on loading.
      same = AsLoaded(def, query.Value(column)) == AsLoaded(def, row.OldValue(def.Name));
    }
    if (!same)
      throw EIDBError(this,
                      Format(Translate("The machine \"%s\" was changed or deleted by another "
                                       "program after it was loaded here. To keep both changes, "
                                       "close the editor with Cancel, open the machine again and "
                                       "repeat your input."),
                             {ValueToText(row.OldValue("MachineName"))}),
                      -1);
  }
  // A delete needs no name check.
  if (kind == ukDelete) return;
  const std::string name = ValueToText(row.NewValue("MachineName"));
  // A rename that changes only the case or the surrounding blanks keeps the name and skips the
  // check.
  if (kind == ukModify &&
      FoldTextCp1252(Trim(name)) == FoldTextCp1252(Trim(ValueToText(row.OldValue("MachineName")))))
    return;
  // Every other machine's name is compared trimmed, with case folded. A match raises EIDBError
  // showing the trimmed name.
  TDBQuery names(Connection(), "select MainID, MachineName from machines where MainID <> :id");
  names.SetParam("id", row.NewValue("MainID"));
  names.Open();
  for (names.First(); !names.Eof(); names.Next())
    if (FoldTextCp1252(Trim(ValueToText(names.Value(1)))) == FoldTextCp1252(Trim(name)))
      throw EIDBError(this, Translate("The name is not unique!") + " (" + Trim(name) + ")", -1);
}

bool TDBMachines::FindMachine(const std::string& name) {
  // Only the given name is trimmed before the locate; the stored names are compared as they are.
  return RecordSet().Locate("MachineName", {Trim(name)}, TLocateOptions{true, false});
}

double TDBMachines::EncoderStep() const {
  const TRecordSet& set = RecordSet();
  const double circum = static_cast<double>(set.FieldByName("EncoderCircum").AsInteger());
  const double divisor = static_cast<double>(set.FieldByName("EncoderPulses").AsInteger()) *
                         static_cast<double>(set.FieldByName("EncoderPhasen").AsInteger());
  // Zero pulses or phases answer 0.01 instead of dividing by zero.
  if (divisor == 0) return 0.01;
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  // The rounding mode is set to nearest, which sends halves to the even number, and is restored
  // afterwards. For example, 10000 × 125 / (2000 × 2) = 312.5 rounds to 312.
  const double step = std::nearbyint(10000.0 * circum / divisor);
  std::fesetround(saved);
  return step;
}

TMachineSettings TDBMachines::CurrentMachine() const {
  const TRecordSet& set = RecordSet();
  auto i = [&](const char* field) { return static_cast<int>(set.FieldByName(field).AsInteger()); };
  auto b = [&](const char* field) { return set.FieldByName(field).AsInteger() != 0; };
  auto s = [&](const char* field) { return set.FieldByName(field).AsString(); };
  TMachineSettings m;
  m.MainID = set.FieldByName("MainID").AsInteger();
  m.MachineID = i("MachineID");
  m.MachineName = s("MachineName");
  // The path columns go through PathColumn, so they keep characters that Windows-1252 cannot hold.
  // The other texts are taken from the record set as they are.
  m.BaseDir = PathColumn(Connection(), set, "BaseDir");
  m.DefaultArticle = s("DefaultArticle");
  m.ExportClass = s("ExportClass");
  m.ImportDir = PathColumn(Connection(), set, "ImportDir");
  m.DefaultFilemask = s("DefaultFilemask");
  m.AutoOverwriteList = b("AutoOverwriteList");
  m.AutoOverwriteWire = b("AutoOverwriteWire");
  m.AutoDelWirelen0 = b("AutoDelWirelen0");
  m.AcceptEmptyStrip = b("AcceptEmptyStrip");
  m.MachineType = i("MachineType");
  m.AllowSubdirs = b("AllowSubdirs");
  m.AllowMachineSpecificFields = b("AllowMachineSpecificFields");
  m.AllowSlit = b("AllowSlit");
  m.EncoderCircum = i("EncoderCircum");
  m.EncoderPulses = i("EncoderPulses");
  m.EncoderPhasen = i("EncoderPhasen");
  m.PartialStrip = i("PartialStrip");
  m.PartialGap = i("PartialGap");
  m.HalfStrip = i("HalfStrip");
  m.MinUsageLimit = i("MinUsageLimit");
  m.PreDevName = s("PreDevName");
  m.PreDevType = i("PreDevType");
  m.PreNeedStop = b("PreNeedStop");
  m.PreDevDist = i("PreDevDist");
  m.PreWaitTime = i("PreWaitTime");
  m.PreRestTime = i("PreRestTime");
  m.PreDelay = i("PreDelay");
  m.PrePulseLen = i("PrePulseLen");
  m.PreSignalPulse = i("PreSignalPulse");
  m.PreAnswerPulse = i("PreAnswerPulse");
  m.FontSetting = s("FontSetting");
  m.NoJobFile = b("NoJobFile");
  m.JobkeyDeleteStart = b("JobkeyDeleteStart");
  m.ArtNoIsPos = b("ArtNoIsPos");
  m.WpcsUtf8 = b("WpcsUtf8");
  m.DirectFontAssign = b("DirectFontAssign");
  m.AllowCommaFNames = b("AllowCommaFNames");
  // TopWinBeyond14x is read as a number, not as a flag.
  m.TopWinBeyond14x = i("TopWinBeyond14x");
  return m;
}

}  // namespace hnx
